/*
 * Checks what buff requests do to a world: what they create, stack, remove or queue, and what
 * attack-time buffs trigger. Requests are recorded in a command buffer and show up in the world
 * after playback, so the tests play back before they look. A buff is told to change through
 * entries in its update buffer, and these stay there because no system runs to consume them. Other
 * results go to the global entity's buffers for effects, bullets and delayed buff requests. Where
 * chance is involved, the tests also compare the random state, since the number of draws is part
 * of the behavior.
 */
#include <gtest/gtest.h>

#include "battle/Buff/BuffTimeProperty.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {
namespace {

using app::BuffType;
using platform::ecs::CommandBuffer;

// Shares a world with a small set of rows. Tests that loop over cases build a fresh RulesWorld for
// each case, so buffs and queues from one can't reach the next.
struct BuffRequests : ::testing::Test {
    RulesWorld r;
    void SetUp() override {
        // Buffs 11 and 12 share group 3, and 12 also has a loop effect and a type. Buffs 20 and 21
        // have no group, and 20 has no duration. Buffs 30 and 31 are the normal and the advanced
        // buff of the Fire element below.
        r.BuffRows = {BuffConfig{.Id = 11, .Duration = 2, .Group = 3},
                      BuffConfig{.Id = 12, .Duration = 2, .Group = 3, .EffectId = 900, .BuffType = BuffType::Freeze},
                      BuffConfig{.Id = 20, .Duration = 0, .Group = 0},
                      BuffConfig{.Id = 21, .Duration = 4, .Group = 0},
                      BuffConfig{.Id = 30, .Duration = 5}, BuffConfig{.Id = 31, .Duration = 5}};
        r.ElementRows = {ElementConfig{.Id = app::EElement::Fire, .BuffId = 30, .AdvBuffId = 31, .AllowOverlap = false}};
        r.PublishRows();
    }
    // Plays the request back before returning, so the caller can check entities and buffers
    // directly.
    void Apply(const CreateBuffData& data) {
        CommandBuffer cb(r.W);
        auto g = r.G();
        BuffHelper::AddBuff(g, r.C(), data, r.L(), cb);
        cb.Playback();
    }
};

// With 11, 12 and 20 already listed, a request for 12 tells 11 to go and stacks on the existing
// 12. The list keeps its three entries: nothing is built, and 11 isn't unlisted by the request
// itself.
TEST_F(BuffRequests, NewerBuffOfAGroupReplacesTheOlderAndStacksOnItsOwnId) {
    const auto m = r.Creature();
    const auto b11 = r.Buff(m, BuffType::None, {}, {}, 0, {}, 11, 3);
    const auto b12 = r.Buff(m, BuffType::None, {}, {}, 0, {}, 12, 3);
    const auto b20 = r.Buff(m, BuffType::None, {}, {}, 0, {}, 20, 0);
    Apply(CreateBuffData(m, 12, m, 0, EBuffFrom::Skill, 5));
    EXPECT_EQ(r.Events(b11), std::vector<EBuffUpdate>{EBuffUpdate::Remove});
    EXPECT_EQ(r.Events(b12), std::vector<EBuffUpdate>{EBuffUpdate::Overlap});
    EXPECT_TRUE(r.Events(b20).empty());
    // Filling the update buffer is not enough; it has to be enabled as well.
    EXPECT_TRUE(r.W.IsBufferEnabled<BuffUpdateBuffer>(b11));
    EXPECT_EQ(r.W.GetBuffer<BuffEntities>(m).Length(), 3);
}

// Follows a request for 12 that finds only 11 of the group, so a new buff is built. The clock, the
// holder's scale and the attacker's time factor are set beforehand because the new buff or its
// effect takes values from them.
TEST_F(BuffRequests, ACreatedBuffCarriesItsTagLoopEffectAndDuration) {
    const auto m = r.Creature();
    r.W.GetComponent<platform::ecs::EntityTransform>(m).Scale = 4;
    r.W.GetComponent<GlobalData>(r.Global).Time = 7;
    const auto b11 = r.Buff(m, BuffType::None, {}, {}, 0, {}, 11, 3);
    const auto attacker = r.Creature();
    r.Props(attacker).Props.ContTimeFactor = 1;  // 2 s become 4 s
    Apply(CreateBuffData(m, 12, attacker, 0, EBuffFrom::Bullet, 50));
    EXPECT_EQ(r.Events(b11), std::vector<EBuffUpdate>{EBuffUpdate::Remove});
    const auto list = r.W.GetBuffer<BuffEntities>(m);
    ASSERT_EQ(list.Length(), 2);
    // Index 0 is still the old buff, which has been told to go but remains listed.
    const auto b = list[1].Value;
    const BuffTag& tag = r.W.GetComponent<BuffTag>(b);
    EXPECT_EQ(tag.BuffId, 12);
    EXPECT_EQ(tag.BuffType, BuffType::Freeze);
    EXPECT_EQ(tag.From, EBuffFrom::Bullet);
    EXPECT_EQ(tag.FromId, 50);
    const BuffProperties& p = r.W.GetComponent<BuffProperties>(b);
    EXPECT_EQ(p.Layer, 1);
    EXPECT_EQ(p.Group, 3);
    EXPECT_EQ(p.Master, m);
    EXPECT_EQ(p.Attacker, attacker);
    EXPECT_EQ(p.LoopEffectUid, 1u);
    EXPECT_EQ(r.W.GetComponent<MasterCreature>(b).Value, m);
    EXPECT_TRUE(r.W.IsComponentEnabled<BuffTimeProperty>(b));
    EXPECT_FLOAT_EQ(r.W.GetComponent<BuffTimeProperty>(b).StartTime, 7);
    // The row's 2 s doubled by the attacker is 4, and the timer adds a tenth: 4.1.
    EXPECT_FLOAT_EQ(r.W.GetComponent<BuffTimeProperty>(b).ContTime, 4.1f);
    // The component is there but disabled when the buff is created.
    EXPECT_FALSE(r.W.IsComponentEnabled<BuffCommonData>(b));
    EXPECT_EQ(r.Events(b), std::vector<EBuffUpdate>{EBuffUpdate::Add});
    const auto effects = r.W.GetBuffer<EffectCreateBuffer>(r.Global);
    ASSERT_EQ(effects.Length(), 1);
    EXPECT_EQ(effects[0].ResourceId, 900);
    EXPECT_EQ(effects[0].Parent, m);
    EXPECT_FLOAT_EQ(effects[0].Scale, 2);
    EXPECT_FLOAT_EQ(effects[0].ParentLocalZ, -0.1f);
}

// Both buffs have group 0, and an equal group of 0 is not a match, so 21 gets no Remove. The new
// buff has a duration of 0, so its timer is disabled, and its row names no effect, so none is
// queued.
TEST_F(BuffRequests, GroupZeroNeverRemovesAndAZeroDurationNeverTimesOut) {
    const auto m = r.Creature();
    const auto b21 = r.Buff(m, BuffType::None, {}, {}, 0, {}, 21, 0);
    Apply(CreateBuffData(m, 20, m, 0, EBuffFrom::None, 0));
    EXPECT_TRUE(r.Events(b21).empty());
    const auto b = r.W.GetBuffer<BuffEntities>(m)[1].Value;
    EXPECT_FALSE(r.W.IsComponentEnabled<BuffTimeProperty>(b));
    EXPECT_EQ(r.W.GetBuffer<EffectCreateBuffer>(r.Global).Length(), 0);
}

// The tag blocks by being enabled, not by being present: the same request is dropped while it is
// on and goes through once it is off. A request for an unknown id, 999, leaves the list as it was.
TEST_F(BuffRequests, DisabledBuffTagDecidesAndMissingRowsOrMastersAreDropped) {
    const auto m = r.Creature();
    r.W.SetComponentEnabled<DisableBuffTag>(m, true);
    Apply(CreateBuffData(m, 20, m, 0, EBuffFrom::None, 0));
    EXPECT_EQ(r.W.GetBuffer<BuffEntities>(m).Length(), 0);
    r.W.SetComponentEnabled<DisableBuffTag>(m, false);
    Apply(CreateBuffData(m, 20, m, 0, EBuffFrom::None, 0));
    EXPECT_EQ(r.W.GetBuffer<BuffEntities>(m).Length(), 1);
    Apply(CreateBuffData(m, 999, m, 0, EBuffFrom::None, 0));
    EXPECT_EQ(r.W.GetBuffer<BuffEntities>(m).Length(), 1);

    platform::engine::LogCapture log;
    // Without a transform the creature can't be a buff's parent, so the request ends in a logged
    // error.
    r.W.RemoveComponent<platform::ecs::EntityTransform>(m);
    Apply(CreateBuffData(m, 21, m, 0, EBuffFrom::None, 0));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "CreateBuff Error, No Parent"));
}

// Removing a buff only adds a Remove to its update buffer; the entity stays listed. That is why
// the later calls still find both buffs.
TEST_F(BuffRequests, RemovalsMatchTagsInListOrder) {
    const auto m = r.Creature();
    const auto a = r.Buff(m, BuffType::None, {}, {}, 0, {}, 11);
    const auto b = r.Buff(m, BuffType::None, {}, {}, 0, {}, 12);
    r.W.GetComponent<BuffTag>(a).From = EBuffFrom::Skill;
    r.W.GetComponent<BuffTag>(a).FromId = 101;
    CommandBuffer cb(r.W);
    const auto l = r.L();
    // A source id of 0 is compared like any other and is no wildcard, so the buff from skill 101
    // isn't touched.
    BuffHelper::RemoveBuffByFrom(m, EBuffFrom::Skill, 0, cb, l);
    cb.Playback();
    EXPECT_TRUE(r.Events(a).empty());
    BuffHelper::RemoveBuffByFrom(m, EBuffFrom::Skill, 101, cb, l);
    BuffHelper::RemoveBuffById(12, m, cb, l);
    cb.Playback();
    EXPECT_EQ(r.Events(a), std::vector<EBuffUpdate>{EBuffUpdate::Remove});
    EXPECT_EQ(r.Events(b), std::vector<EBuffUpdate>{EBuffUpdate::Remove});
    // Both buffs already have one Remove and get another, hence two entries each. Whatever handles
    // these updates has to cope with repeats.
    BuffHelper::RemoveAllBuff(m, cb, l);
    cb.Playback();
    EXPECT_EQ(r.Events(a).size(), 2u);
    EXPECT_EQ(r.Events(b).size(), 2u);
}

// The target already carries 31, the advanced buff of Fire. The first overload then asks for
// nothing, while the parallel one still queues the normal buff, 30.
TEST_F(BuffRequests, ElementOverloadsDifferOnTheAdvancedBuff) {
    const auto attacker = r.Creature();
    const auto hit = r.Creature();
    r.Buff(hit, BuffType::None, {}, {}, 0, {}, 31);
    r.Factor(attacker, BuffType::AddElementBuffDuration, 0.5f);
    // CheckInt1 limits the duration buff to element 1, the one applied below.
    r.W.GetComponent<BuffCommonData>(r.W.GetBuffer<BuffEntities>(attacker)[0].Value).CheckInt1 = 1;
    CommandBuffer cb(r.W);
    const auto l = r.L();
    auto g = r.G();
    BuffHelper::AddElementBuff(1, attacker, hit, g, r.C(), l, cb);
    cb.Playback();
    EXPECT_EQ(r.W.GetBuffer<CreateBuffData>(r.Global).Length(), 0);

    const auto lookup = r.W.Lookup<CacheProperties>();
    auto writer = cb.AsParallelWriter();
    BuffHelper::AddElementBuff(1, attacker, hit, r.Global, r.Cache, lookup, l, writer, 3);
    platform::engine::LogCapture log;
    // Element 5 has no row, so an error is logged and nothing is queued. The queue length of 1
    // below therefore belongs to the Fire request alone.
    BuffHelper::AddElementBuff(5, attacker, hit, r.Global, r.Cache, lookup, l, writer, 3);
    cb.Playback();
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "GetElementConfig error, id:Bleed"));
    const auto queue = r.W.GetBuffer<CreateBuffData>(r.Global);
    ASSERT_EQ(queue.Length(), 1);
    EXPECT_EQ(queue[0].BuffId, 30);
    EXPECT_EQ(queue[0].Master, hit);
    // The row's 5 s with the attacker's extra half: 5 x 1.5 = 7.5. The stretched time travels with
    // the queued request.
    EXPECT_FLOAT_EQ(queue[0].ContTime, 7.5f);
    EXPECT_EQ(queue[0].From, EBuffFrom::Element);
    EXPECT_EQ(queue[0].FromId, 1);
}

// A tenth of 9 damage is 0.9, which truncates to 0 and queues no heal at all. A tenth of 10 is
// exactly 1 and gives one entry for the healer, not for the victim who holds the buff.
TEST_F(BuffRequests, LifeStealTruncatesTheHeal) {
    struct Case {
        int32_t damage;
        size_t heals;
    } cases[] = {{9, 0}, {10, 1}};
    for (const Case& c : cases) {
        RulesWorld w;
        const auto victim = w.Creature();
        const auto healer = w.Creature();
        const auto b = w.Buff(victim, BuffType::Transfusion);
        w.W.AddComponent(b, BuffTransfusion{0.1f, healer});
        CommandBuffer cb(w.W);
        BuffHelper::ProcessTransfusionBuff(victim, c.damage, cb, w.L());
        cb.Playback();
        const auto heals = w.W.GetBuffer<CreatureDataProcess>(healer);
        ASSERT_EQ(static_cast<size_t>(heals.Length()), c.heals);
        if (c.heals) {
            EXPECT_FLOAT_EQ(heals[0].AddValue, 1);
            EXPECT_TRUE(w.W.IsBufferEnabled<CreatureDataProcess>(healer));
        }
    }
}

// CheckBool1 makes the buff wait for a shield. That filter has to come before the chance draw,
// since a draw for a buff that can't fire would shift every later random result.
TEST_F(BuffRequests, ThornsWithoutAShieldDrawNothing) {
    const auto victim = r.Creature();
    const auto attacker = r.Creature();
    r.W.GetComponent<platform::ecs::EntityTransform>(attacker).Position = {3, 4, 0};
    r.Props(victim).AtkValue = AtkValue(9, 0, 0, ETeamId::Player);
    r.Buff(victim, BuffType::ReturnDamage, BuffCommonData{.CheckBool1 = true, .AttachInt = 77, .TempData = 1});
    CommandBuffer cb(r.W);
    const auto l = r.L();
    auto g = r.G();
    // The state is remembered to show whether a draw was made, which the bullet queue alone can't
    // tell.
    const uint32_t before = r.Random().Value;
    BuffHelper::ProcessReturnDamageBuff(victim, attacker, g, cb, l);
    cb.Playback();
    EXPECT_EQ(r.Random().Value, before);
    EXPECT_EQ(r.W.GetBuffer<BulletCreateBuffer>(r.Global).Length(), 0);

    // With a shield up the chance is drawn, even though a chance of 1 can't fail, and one bullet
    // is queued. It starts at the attacker's position and is forced to hit the attacker, but
    // carries the victim's attack value and has the victim as its parent.
    r.W.GetBuffer<ShieldBuffer>(victim).Add(ShieldBuffer{.Value = 5});
    BuffHelper::ProcessReturnDamageBuff(victim, attacker, g, cb, l);
    cb.Playback();
    EXPECT_NE(r.Random().Value, before);
    const auto bullets = r.W.GetBuffer<BulletCreateBuffer>(r.Global);
    ASSERT_EQ(bullets.Length(), 1);
    EXPECT_EQ(bullets[0].BulletId, 77);
    EXPECT_EQ(bullets[0].ShootPos, (platform::engine::float3{3, 4, 0}));
    EXPECT_EQ(bullets[0].ParentCreature, victim);
    EXPECT_EQ(bullets[0].ForceHitCreature, attacker);
    EXPECT_EQ(bullets[0].AtkValue.Atk, 9);
    EXPECT_TRUE(bullets[0].DisableSplit);
}

// Of 400 health, a hit of 150 leaves 250 and the execution may follow; a hit of 500 already kills,
// so there is nothing left to execute. A boss is spared unless the buff sets CheckInt2.
TEST_F(BuffRequests, ExecutionNeedsTheHitToLeaveTheTargetAlive) {
    struct Case {
        float damage;
        app::ECreatureType type;
        int32_t checkInt2;
        bool want;
    } cases[] = {{150, app::ECreatureType::Small, 0, true},
                 {500, app::ECreatureType::Small, 0, false},
                 {150, app::ECreatureType::Boss, 0, false},
                 {150, app::ECreatureType::Boss, 1, true}};
    for (const Case& c : cases) {
        RulesWorld w;
        const auto attacker = w.Creature();
        const auto hit = w.Creature(c.type);
        w.Props(hit).CurHp = 400;
        w.Buff(attacker, BuffType::ExecutionEnemy,
               BuffCommonData{.CheckInt2 = c.checkInt2, .CheckFloatMax = 0.3f, .AttachInt = 66, .TempData = 1});
        auto g = w.G();
        // Starts at -1 to show that a refusal writes 0 and doesn't leave the caller's value in
        // place.
        int32_t effect = -1;
        EXPECT_EQ(BuffHelper::CheckExecutionBuff(attacker, g, hit, c.damage, effect, w.L()), c.want);
        EXPECT_EQ(effect, c.want ? 66 : 0);
    }
}

// The chance is drawn first, and an index is drawn only if there is an element to choose. With a
// chance of 1 but no elements the result is 0 after a single step.
TEST_F(BuffRequests, AttachElementDrawsAChanceAndThenAnIndex) {
    const auto attacker = r.Creature();
    const auto b = r.Buff(attacker, BuffType::AttachElement);
    r.W.AddComponent(b, BuffAttachElement{1, 0, 0, 0, 0});
    auto g = r.G();
    const auto l = r.L();
    app::RandomSeed expected = r.Random();
    EXPECT_EQ(BuffHelper::CheckAttachElement(attacker, g, l), 0);
    expected.Step();
    EXPECT_EQ(r.Random().Value, expected.Value);  // one chance draw, no index draw

    r.W.GetComponent<BuffAttachElement>(b) = BuffAttachElement{1, 0, 3, 0, 2};
    // The expected result is worked out on a copy of the state, with the same draws in the same
    // order: one step for the chance, then an index over the two nonzero elements, 3 and 2. The
    // zero between them takes no place in the choice.
    app::RandomSeed copy = r.Random();
    copy.Step();
    const int32_t want = copy.NextIndex(2) == 0 ? 3 : 2;
    EXPECT_EQ(BuffHelper::CheckAttachElement(attacker, g, l), want);
}

// The summon's own buff has a chance of 0 and fails, so the hero's, with a chance of 1, is tried
// and gives 9. Both tries draw from the state passed in, which moves by two steps, while the
// global state stays as it was.
TEST_F(BuffRequests, ChanceBuffStepsTheGivenStateAndFallsBackToTheSummoner) {
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
    r.Buff(summon, BuffType::ReflectBullet, BuffCommonData{.AttachInt = 5, .TempData = 0});
    r.Buff(hero, BuffType::ReflectBullet, BuffCommonData{.AttachInt = 9, .TempData = 1}, app::EInfluenceSummon::All);
    app::RandomSeed own = app::RandomSeed::FromIndex(3);
    const uint32_t global = r.Random().Value;
    int32_t attach = -1;
    EXPECT_TRUE(BuffHelper::CheckBuffProb(summon, own, BuffType::ReflectBullet, attach, r.L()));
    EXPECT_EQ(attach, 9);
    app::RandomSeed expected = app::RandomSeed::FromIndex(3);
    expected.Step();
    expected.Step();
    EXPECT_EQ(own.Value, expected.Value);
    EXPECT_EQ(r.Random().Value, global);
}

// The creature's own factor and the buff sum are added here, not multiplied: 0.1 + 0.2 = 0.3. The
// Ice buff has CheckBool1 set and joins once a shield is there, for 0.3 - 0.5 = -0.2.
TEST_F(BuffRequests, MoveSpeedAddCountsShieldBuffsWhileAShieldIsUp) {
    const auto e = r.Creature();
    r.Props(e).Props.SpeedFac = 0.1f;
    r.Buff(e, BuffType::MoveSpeed, BuffCommonData{.AddFactor = 0.2f, .AddValue = 1});
    r.Buff(e, BuffType::Ice, BuffCommonData{.AddFactor = -0.5f, .CheckBool1 = true});
    const auto l = r.L();
    float f = 0, v = 0;
    CreatureHelper::GetMoveSpeedAdd(e, l, f, v);
    EXPECT_FLOAT_EQ(f, 0.3f);
    EXPECT_FLOAT_EQ(v, 1);
    r.W.GetBuffer<ShieldBuffer>(e).Add(ShieldBuffer{.Value = 1});
    CreatureHelper::GetMoveSpeedAdd(e, l, f, v);
    EXPECT_FLOAT_EQ(f, -0.2f);
    // The global entity is no creature, so the factor left from the call before has to be reset to
    // 0.
    CreatureHelper::GetMoveSpeedAdd(r.Global, l, f, v);
    EXPECT_EQ(f, 0);
}

// A new buff's duration: the row's 5 s, stretched by the holder's own debuff-time factor and by the
// attacker's buff-time factor for that kind of buff, one factor after the other.
TEST_F(BuffRequests, ANewBuffsDurationFollowsTheHoldersAndTheAttackersTimeFactors) {
    struct Case {
        const char* Name;
        float Debuff;            // the holder's factor
        BuffType DebuffFor;      // the kind it is for
        float Attacker;          // the attacker's factor
        float Expected;          // seconds, before the tenth the timer adds
    };
    // The factors multiply: 5 x 1.5 = 7.5 for the holder's, 5 x 0.8 = 4 for the attacker's, 7.5 x
    // 0.8 = 6 for both. A holder's factor for Crit doesn't touch a Freeze buff, which leaves 4.
    // With -2 the duration would fall below zero and stops at 0.
    const Case cases[] = {
        {"no factor", 0, BuffType::Freeze, 0, 5},
        {"the holder's", 0.5f, BuffType::Freeze, 0, 7.5f},
        {"the attacker's", 0, BuffType::Freeze, -0.2f, 4},
        {"both, one after the other", 0.5f, BuffType::Freeze, -0.2f, 6},
        {"the holder's for another kind", 0.5f, BuffType::Crit, -0.2f, 4},
        {"a cut below nothing", -2, BuffType::Freeze, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RulesWorld w;
        w.BuffRows = {BuffConfig{.Id = 40, .Duration = 5, .BuffType = BuffType::Freeze}};
        w.PublishRows();
        const auto holder = w.Creature();
        const auto attacker = w.Creature();
        // A factor of 0 adds no buff at all, so the first case covers creatures without time
        // buffs. CheckInt1 holds the buff type that the factor applies to.
        if (c.Debuff != 0)
            w.Buff(holder, BuffType::DebuffTime,
                   BuffCommonData{.AddFactor = c.Debuff, .CheckInt1 = static_cast<int32_t>(c.DebuffFor)}, {}, 0, {}, 90);
        if (c.Attacker != 0)
            w.Buff(attacker, BuffType::AttackerBuffTime,
                   BuffCommonData{.AddFactor = c.Attacker, .CheckInt1 = static_cast<int32_t>(BuffType::Freeze)}, {}, 0,
                   {}, 91);
        CommandBuffer cb(w.W);
        auto g = w.G();
        BuffHelper::AddBuff(g, w.C(), CreateBuffData(holder, 40, attacker, 0, EBuffFrom::Skill, 5), w.L(), cb);
        cb.Playback();
        int found = 0;
        // The world also holds the time buffs 90 and 91, so the new buff is picked out by its id.
        w.W.Query<const BuffTag>().ForEach([&](platform::ecs::Entity e, const BuffTag& tag) {
            if (tag.BuffId != 40) return;
            ++found;
            const auto* t = w.W.TryGetComponent<BuffTimeProperty>(e);
            // The timer gets a tenth on top of the expected time. When the duration is cut to 0
            // that tenth must not turn into a short timer: the buff stays untimed.
            if (c.Expected > 0) {
                ASSERT_NE(t, nullptr);
                EXPECT_TRUE(w.W.IsComponentEnabled<BuffTimeProperty>(e));
                EXPECT_NEAR(t->ContTime, c.Expected + 0.1f, 1e-5f);
            } else {
                // Never times out.
                EXPECT_TRUE(t == nullptr || !w.W.IsComponentEnabled<BuffTimeProperty>(e));
            }
        });
        // Without this count the case would pass even if no buff 40 had been made, as the checks
        // above would never run.
        EXPECT_EQ(found, 1);
    }
}

}  // namespace
}  // namespace battle::test
