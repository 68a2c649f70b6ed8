// Damage-over-time ticks on a booted battle: the interval on the frame step, the hit they queue,
// the modifiers summed at the tick, and when ticking stops.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Buff/BuffAttachElement.h"
#include "battle/Buff/BuffDotDamage.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using app::BuffType;
using app::EElement;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

// Sets up a running battle with one monster and builds buffs on it by hand, so the tests control
// interval, attack and factor directly. With the default 100000 hit points the monster outlives
// the ticks; only the kill test passes a small number.
struct DotWorld {
    CombatBattle B;
    Entity M;  // the master of the buffs, 3 m right of the hero

    explicit DotWorld(float step, int32_t hp = 100000) {
        // Most tests pass 0.25 s, a power of two, so the summed timers are exact and can be
        // compared with EXPECT_EQ.
        B.W.Clock.SetFrameStep(step);
        B.Start();
        // The offset (3, 4) has length 5, so the unit direction from the hero at the origin is
        // (0.6, 0.8), the value the RepelForward checks expect.
        M = B.Make(app::ECreatureType::Small, ETeamId::Monster, hp, {3, 4, 0});
    }
    platform::ecs::World& W() { return B.World(); }

    // A live damage-over-time buff on `master` as the buff set-up leaves it.
    Entity Dot(float interval, float atk, float factor, Entity attacker = Entity::Null(),
               BuffType type = BuffType::Poison, Entity master = Entity::Null()) {
        // A null attacker or master is only a request for the default, so a test that wants an
        // invalid attacker has to write it into the buff afterwards.
        if (attacker.IsNull()) attacker = B.Hero;
        if (master.IsNull()) master = M;
        BuffTag tag;
        tag.BuffType = type;
        BuffDotDamage d;
        d.Interval = interval;
        // 0.25 is the crit chance and 1.75 the crit damage. Tests that compare an exact loss of
        // hit points must set the chance to 0 first.
        d.AtkValue = AtkValue(atk, 0.25f, 1.75f, ETeamId::Player);
        d.Attacker = attacker;
        d.DamageCalc = app::EDamageCalc::RoleDamage;
        d.DamageFactor = factor;
        d.BuffType = type;
        const Entity b = W().CreateEntity(tag, d, BuffProperties{});
        W().AddBuffer<BuffUpdateBuffer>(b);
        // The update buffer has to exist, because RemoveSent reads it, but it starts disabled: no
        // update is pending on a fresh buff.
        W().SetBufferEnabled<BuffUpdateBuffer>(b, false);
        // None of the fields set above name the master; this entry in its list is what ties the
        // buff to it.
        W().GetBuffer<BuffEntities>(master).Add({b});
        return b;
    }
    BuffDotDamage& Part(Entity b) { return W().GetComponent<BuffDotDamage>(b); }
    // The hits queued on M this frame (resolved next frame).
    std::vector<DamageBuffer> Queued() {
        // Copies are returned, so a caller can keep the hits while later frames empty the buffer.
        // A disabled buffer counts as no hits, whatever it may still hold.
        std::vector<DamageBuffer> out;
        if (!W().IsBufferEnabled<DamageBuffer>(M)) return out;
        for (const DamageBuffer& h : W().GetBuffer<DamageBuffer>(M)) out.push_back(h);
        return out;
    }
    // Frames (1-based, counted from now) in which a tick was queued, over n frames.
    std::vector<int> TickFrames(int n) {
        std::vector<int> out;
        // This works because a hit lives in the queue for one frame only: what is found after
        // frame i was queued in frame i, not left over from an earlier one.
        for (int i = 1; i <= n; ++i) {
            B.Frames(1);
            if (!Queued().empty()) out.push_back(i);
        }
        return out;
    }
    bool RemoveSent(Entity b) {
        // Looks for the request in the list itself and does not ask whether the buffer is enabled.
        for (const BuffUpdateBuffer& e : W().GetBuffer<BuffUpdateBuffer>(b))
            if (e.Value == EBuffUpdate::Remove) return true;
        return false;
    }
};

TEST(Creature_DotDamageTest, ATickComesOnceTheFrameStepsReachTheIntervalAndDropsTheOvershoot) {
    DotWorld d(0.016f);
    // 62 steps give 0.992 s and 63 give 1.008 s. If the 0.008 s overshoot were carried along, the
    // third tick would come in frame 188, not 189.
    d.Dot(1, 10, 0.5f);
    // 63 steps of 0.016 s first reach 1 s; the timer restarts at 0.
    EXPECT_EQ(d.TickFrames(190), (std::vector<int>{63, 126, 189}));
}

TEST(Creature_DotDamageTest, TheTickCarriesTheSnapshotAndIsResolvedTheNextFrame) {
    DotWorld d(0.25f);
    // With steps of 0.25 s the interval of 0.5 s is reached in the second frame, so the first must
    // leave the queue empty and the timer at 0.25.
    const Entity b = d.Dot(0.5f, 40, 0.5f);
    d.B.Frames(1);
    EXPECT_TRUE(d.Queued().empty());
    EXPECT_EQ(d.Part(b).Timer, 0.25f);
    d.B.Frames(1);
    const auto hits = d.Queued();
    ASSERT_EQ(hits.size(), 1u);
    const DamageBuffer& h = hits[0];
    EXPECT_EQ(h.From, EDamageFrom::Buff);
    EXPECT_EQ(h.FromParam, static_cast<int32_t>(BuffType::Poison));
    EXPECT_EQ(h.DamageCalc, app::EDamageCalc::RoleDamage);
    EXPECT_EQ(h.DamageFactor, 0.5f);
    EXPECT_EQ(h.SourceAtk, 40.0f);
    EXPECT_EQ(h.Crit, 0.25f);
    EXPECT_EQ(h.CritDamage, 1.75f);
    EXPECT_EQ(h.Attacker, d.B.Hero);
    EXPECT_FLOAT_EQ(h.RepelForward.x, 0.6f);
    EXPECT_FLOAT_EQ(h.RepelForward.y, 0.8f);
    EXPECT_EQ(h.RepelForce, 0.0f);
    EXPECT_EQ(h.HitEffectId, 0);
    EXPECT_EQ(h.HitSoundId, 0);
    EXPECT_EQ(d.Part(b).Timer, 0.0f);
    // Read after the tick was queued but before it is resolved. The hit has a crit chance of 0.25,
    // so the size of the loss is not fixed and only a drop is checked.
    const int32_t before = d.B.Props(d.M).CurHp;
    d.B.Frames(1);
    EXPECT_LT(d.B.Props(d.M).CurHp, before);
}

struct FactorCase {
    std::string Name;
    float AttackerFactor = 0;  // AttackerBuffDamage on the attacker, for this buff type
    float AttackerValue = 0;
    // The buff type the attacker's boost is meant for, as a number. A filter of 0 also reaches the
    // Poison tick, as AttackerMinusOne shows.
    int32_t AttackerFilter = 0;
    float MasterFactor = 0;  // DebuffDamage on the master
    float Expected = 0;      // the tick's factor; 0: no tick
};

class DotFactorTable : public ::testing::TestWithParam<FactorCase> {};

TEST_P(DotFactorTable, TheAttackersAndTheMastersModifiersScaleTheTick) {
    const FactorCase& c = GetParam();
    DotWorld d(0.25f);
    // The interval equals the frame step, so the tick is due in the first frame and the modifiers
    // must be in place before it runs.
    d.Dot(0.25f, 10, 0.5f);
    BuffCommonData boost;
    boost.AddFactor = c.AttackerFactor;
    boost.AddValue = c.AttackerValue;
    boost.CheckInt1 = c.AttackerFilter;
    d.B.AddBuff(d.B.Hero, BuffType::AttackerBuffDamage, boost);
    BuffCommonData weak;
    weak.AddFactor = c.MasterFactor;
    // The master's modifier is always aimed at Poison here; only the attacker's filter varies
    // between the cases.
    weak.CheckInt1 = static_cast<int32_t>(BuffType::Poison);
    d.B.AddBuff(d.M, BuffType::DebuffDamage, weak);
    d.B.Frames(1);
    const auto hits = d.Queued();
    // The zero cases hold an exact literal. A factor that is not positive queues no hit at all,
    // rather than a hit of no damage.
    if (c.Expected == 0) {
        EXPECT_TRUE(hits.empty());
        return;
    }
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].DamageFactor, c.Expected);
}

constexpr int32_t PoisonId = static_cast<int32_t>(BuffType::Poison);
// The attacker's value is added before its factor multiplies: (0.5 + 0.1) * (1 + 0.5) = 0.9. The
// master's factor multiplies on top, so Both gives 0.9 * (1 + 1) = 1.8. AttackerMinusOne ends at
// 0.5 * 0 = 0, and MasterBelowMinusOne would be 0.5 * -2 = -1; neither ticks.
INSTANTIATE_TEST_SUITE_P(
    Cases, DotFactorTable,
    ::testing::Values(FactorCase{"None", 0, 0, 0, 0, 0.5f},
                      FactorCase{"AttackerForThisType", 0.5f, 0.1f, PoisonId, 0, 0.9f},
                      FactorCase{"AttackerForAnotherType", 0.5f, 0.1f, static_cast<int32_t>(BuffType::Fire), 0, 0.5f},
                      FactorCase{"Master", 0, 0, 0, 1, 1.0f},
                      FactorCase{"Both", 0.5f, 0.1f, PoisonId, 1, 1.8f},
                      FactorCase{"AttackerMinusOne", -1, 0, 0, 0, 0},
                      FactorCase{"MasterBelowMinusOne", 0, 0, 0, -3, 0}),
    [](const auto& info) { return info.param.Name; });

TEST(Creature_DotDamageTest, AZeroFactorHoldsTheTickAndItComesTheFrameTheModifierGoes) {
    DotWorld d(0.25f);
    const Entity b = d.Dot(0.5f, 10, 0.5f);
    BuffCommonData off;
    off.AddFactor = -1;
    d.B.AddBuff(d.B.Hero, BuffType::AttackerBuffDamage, off);
    EXPECT_TRUE(d.TickFrames(6).empty());
    // The timer is not reset while the tick is held: six frames of 0.25 s add up to 1.5, three
    // times the interval.
    EXPECT_EQ(d.Part(b).Timer, 1.5f);
    // Emptying the hero's list is enough to end the modifier, although the buff entity itself is
    // not destroyed here.
    d.W().GetBuffer<BuffEntities>(d.B.Hero).Clear();
    d.B.Frames(1);
    // One tick comes, not one for each of the intervals that went by, and the timer starts again
    // from 0.
    EXPECT_EQ(d.Queued().size(), 1u);
    EXPECT_EQ(d.Part(b).Timer, 0.0f);
}

TEST(Creature_DotDamageTest, TwoBuffsTickIndependentlyAndCanQueueInOneFrame) {
    DotWorld d(0.25f);
    d.Dot(0.5f, 10, 0.5f);
    d.Dot(0.75f, 10, 2, Entity::Null(), BuffType::Fire);
    std::vector<std::vector<float>> factors;
    for (int i = 0; i < 6; ++i) {
        d.B.Frames(1);
        std::vector<float> f;
        for (const auto& h : d.Queued()) f.push_back(h.DamageFactor);
        factors.push_back(f);
    }
    // The first buff is due in frames 2, 4 and 6, the second in frames 3 and 6. In frame 6 both
    // hits are queued, in the order the buffs were added.
    EXPECT_EQ(factors, (std::vector<std::vector<float>>{{}, {0.5f}, {2}, {0.5f}, {}, {0.5f, 2}}));
}

struct StopCase {
    std::string Name;
    // Runs after the buff is built and before the first frame, so it can break one condition of an
    // otherwise working buff.
    std::function<void(DotWorld&, Entity buff)> Setup;
    float Timer = 0;  // the buff's timer after four frames
    bool Removed = false;
};

class DotStopTable : public ::testing::TestWithParam<StopCase> {};

// Four frames make 1 s, twice the interval, so an undisturbed buff would have queued hits in
// frames 2 and 4.
TEST_P(DotStopTable, NoTickIsQueued) {
    const StopCase& c = GetParam();
    DotWorld d(0.25f);
    const Entity b = d.Dot(0.5f, 10, 0.5f);
    c.Setup(d, b);
    EXPECT_TRUE(d.TickFrames(4).empty());
    EXPECT_EQ(d.Part(b).Timer, c.Timer);
    EXPECT_EQ(d.RemoveSent(b), c.Removed);
}

// A timer of 0 means that the buff does not even count time in that state. With the attacker gone
// it does count, and since the due tick never fires, nothing resets it: 4 * 0.25 = 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DotStopTable,
    ::testing::Values(
        StopCase{"NoAttack", [](DotWorld& d, Entity b) { d.Part(b).AtkValue.Atk = 0; }, 0},
        StopCase{"BuffRemoved", [](DotWorld& d, Entity b) { d.W().SetComponentEnabled<BuffDotDamage>(b, false); }, 0},
        StopCase{"MasterDead", [](DotWorld& d, Entity) { d.W().SetComponentEnabled<InDeadTag>(d.M, true); }, 0},
        StopCase{"Paused", [](DotWorld& d, Entity) { d.B.Global().SetInPause(true); }, 0},
        // Due in the second frame with the attacker gone: the buff is ended instead.
        StopCase{"AttackerGone",
                 [](DotWorld& d, Entity b) {
                     // Creating and destroying an entity yields a handle that is not null but no
                     // longer names a live entity.
                     const Entity gone = d.W().CreateEntity();
                     d.W().DestroyEntity(gone);
                     d.Part(b).Attacker = gone;
                 },
                 1.0f, true}),
    [](const auto& info) { return info.param.Name; });

TEST(Creature_DotDamageTest, AMasterOnItsAttackerGetsNoDirection) {
    DotWorld d(0.25f);
    // The hero stands at the origin too, so the offset has length zero. The direction must then be
    // the zero vector, as there is nothing to normalise.
    d.W().GetComponent<platform::ecs::EntityTransform>(d.M).Position = {0, 0, 0};
    d.Dot(0.25f, 10, 0.5f);
    d.B.Frames(1);
    ASSERT_EQ(d.Queued().size(), 1u);
    EXPECT_EQ(d.Queued()[0].RepelForward, (platform::engine::float3{0, 0, 0}));
}

// A tick resolved in frame N kills; a second buff ticks in N on the dying creature. That hit is
// dropped in N+1: one kill credited, one death raised.
TEST(Creature_DotDamageTest, ATickQueuedInTheKillFrameGivesNoSecondKill) {
    DotWorld d(0.25f, 30);
    // Due at 1 s, in frame 4, and resolved in frame 5 with 100 damage against 30 hit points. The
    // other buff, at 1.25 s, comes due in that same frame 5.
    d.Dot(1, 100, 1);
    d.Dot(1.25f, 100, 1, Entity::Null(), BuffType::Fire);
    // The log is summed over the whole battle, while the counter is compared with its value from
    // before the ticks.
    const int32_t kills = d.B.Global().KilledMonsterCount();
    d.B.Frames(8);
    int32_t raised = 0, credited = 0;
    for (const auto& f : d.B.Log) {
        raised += static_cast<int32_t>(f.Raised.size());
        for (const auto& e : f.Events) credited += static_cast<int32_t>(e.Param1);
    }
    EXPECT_EQ(d.B.Props(d.M).CurHp, 0);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(credited, 1);
    EXPECT_EQ(d.B.Global().KilledMonsterCount(), kills + 1);
    size_t viaBuff = 0;
    for (const auto& f : d.B.Log)
        for (const auto& [owner, t] : f.Triggers)
            if (owner == d.B.Hero && t.Type == app::ESkillTrigger::KillEnemyViaBuff) ++viaBuff;
    EXPECT_EQ(viaBuff, 1u);
}

}  // namespace

namespace {

// The element step scales a tick like any hit, but a tick leaves no element buff; a bullet hit
// with the same element does.
TEST(Creature_DotDamageTest, ATickTakesTheElementFactorButLeavesNoElementBuff) {
    DotWorld d(0.25f);
    const Entity ice = d.B.Make(app::ECreatureType::Small, ETeamId::Monster, 1000, {0, 5, 0}, EElement::Ice);
    auto& cache = d.W().GetComponent<CacheProperties>(d.B.Scene.Cache);
    ElementConfig fire;
    fire.Id = EElement::Fire;
    fire.BuffId = 6;  // a row of the boot table
    fire.EffectiveElement = EElement::Ice;
    fire.EffectiveDamageFactor = 1.5f;
    // The cached table is const and shared, so the test swaps in a whole new one instead of
    // editing a row.
    cache.ElementConfig = std::make_shared<const CacheElementConfig>(CacheElementConfig{{fire}});
    BuffTag tag;
    tag.BuffType = BuffType::AttachElement;
    const Entity attach = d.W().CreateEntity(
        tag, BuffAttachElement{1, static_cast<int32_t>(EElement::Fire), 0, 0, 0}, BuffProperties{});
    d.W().GetBuffer<BuffEntities>(d.B.Hero).Add({attach});

    const Entity b = d.Dot(0.25f, 40, 0.5f, Entity::Null(), BuffType::Fire, ice);
    // Without a crit roll the damage is exact: 40 * 0.5 * 1.5 = 30.
    d.Part(b).AtkValue.Crit = 0;
    d.B.Frames(1);
    // The first frame queues the tick and the second resolves it. The second also queues another
    // tick, which is still waiting when the hit points are read.
    d.B.Frames(1);
    EXPECT_EQ(d.B.Props(ice).CurHp, 1000 - 30);
    for (const CreateBuffData& r : d.B.Global().CreateBuffData) EXPECT_NE(r.From, EBuffFrom::Element);

    // The counterpart with the same attached element: it shows that the set-up can produce an
    // element buff, so its absence after the tick means something.
    d.B.Queue(d.M, CombatBattle::Hit(d.B.Hero, 10));
    d.B.Frames(1);
    size_t element = 0;
    for (const CreateBuffData& r : d.B.Global().CreateBuffData)
        if (r.From == EBuffFrom::Element && r.Master == d.M && r.BuffId == 6) ++element;
    EXPECT_EQ(element, 1u);
}

}  // namespace
