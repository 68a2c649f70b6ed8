/*
 * Checks what a bullet does from launch to hit: speed, splitting, bounces, blast radius, added
 * behaviours and the records a hit leaves behind. The fixture builds one small world of config
 * rows, a hero, its servant, a boss and a bullet, and the hit tests send their shots through one
 * helper. Damage, buff requests and skill triggers go through a command buffer, so a test has to
 * play it back before it reads them. The last test repeats hits from parallel jobs and expects the
 * same records in the same order.
 */
#include "battle/rules/BulletHelper.h"

#include <cmath>
#include <gtest/gtest.h>

#include "battle/Bullet/BulletBehaviourBuffer.h"
#include "platform/ecs/JobPool.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {
namespace {

using app::BuffType;
using float3 = platform::engine::float3;
using platform::ecs::CommandBuffer;

// The rows and positions below are picked so that the expected numbers in the tests can be worked
// out by hand; changing one shifts several expectations.
struct Bullets : ::testing::Test {
    RulesWorld r;
    platform::ecs::Entity hero, servant, monster, bullet;
    void SetUp() override {
        r.BulletRows = {BulletConfig{.Id = 50, .ClassId = 4, .Velocity = 10, .Acceleration = 2, .HitForce = 0,
                                     .AttachBuffId = 11, .SplitCount = 3, .SplitAngle = 30, .HitEffectId = 8,
                                     .DamageCalc = app::EDamageCalc::RoleDamage, .DamageFactor = 1.2f, .HitSound = 6,
                                     .BossDamageFactor = 2, .EliteDamageFactor = 1.5f, .DamageInterval = 0.5f},
                        BulletConfig{.Id = 51, .SplitCount = 0}};
        // Buff 11 is the one bullet 50 attaches on a hit, and buff 30 is reached only through the
        // Fire element row.
        r.BuffRows = {BuffConfig{.Id = 11, .Duration = 1}, BuffConfig{.Id = 30, .Duration = 5}};
        r.ElementRows = {ElementConfig{.Id = app::EElement::Fire, .BuffId = 30}};
        // Behaviours 1, 3 and 5 share binding group 4 while 2 has none, so a test can see which
        // rows come along with their group.
        r.BehaviourRows = {BulletBehaviourConfig{.Id = 1, .BindingGroup = 4}, BulletBehaviourConfig{.Id = 2},
                           BulletBehaviourConfig{.Id = 3, .BindingGroup = 4},
                           BulletBehaviourConfig{.Id = 5, .BindingGroup = 4}};
        r.PublishRows();
        hero = r.Creature(app::ECreatureType::Character);
        servant = r.Creature(app::ECreatureType::Servant, hero, 7);
        monster = r.Creature(app::ECreatureType::Boss);
        r.W.GetComponent<platform::ecs::EntityTransform>(hero).Position = {0, 0, 0};
        r.W.GetComponent<platform::ecs::EntityTransform>(servant).Position = {0, 5, 0};
        // From the hero at the origin the monster is 5 away in direction (0.6, 0.8); from the
        // servant the direction would have a negative y, so the two can't be mixed up.
        r.W.GetComponent<platform::ecs::EntityTransform>(monster).Position = {3, 4, 0};
        bullet = r.W.CreateEntity();
        r.W.AddComponent(bullet, BulletRepel{});
        // The component is present but disabled, so hits use the ordinary push until a test
        // enables it.
        r.W.SetComponentEnabled<BulletRepel>(bullet, false);
        r.W.AddBuffer<BulletHitCreature>(bullet);
        r.W.AddBuffer<BulletBehaviourBuffer>(bullet);
    }
    BulletProperties Shot(platform::ecs::Entity master) {
        BulletProperties b;
        b.BulletId = 50;
        b.MasterCreature = master;
        b.HitForce = 1;
        b.AtkValue = AtkValue(20, 0.1f, 1.5f, ETeamId::Player);
        return b;
    }
    // Records one hit without playing it back, so a test can queue several hits in one command
    // buffer. The two empty vectors leave the knock-back without a running direction or a hit
    // offset to fall back on.
    void Hit(const BulletProperties& b, bool explosion, app::RandomSeed& random, CommandBuffer& cb,
             platform::ecs::Entity target) {
        const auto l = r.L();
        BulletHelper::HitCreature(b, bullet, r.W.Lookup<BulletRepel>(), r.Global, r.Cache, r.W.Lookup<CacheProperties>(),
                                  random, {}, {}, r.W.GetBuffer<BulletHitCreature>(bullet), cb.AsParallelWriter(), 1,
                                  target, explosion, l);
    }
};

TEST_F(Bullets, AServantsBulletPushesAwayFromItsHero) {
    r.Buff(servant, BuffType::BulletDamage, BuffCommonData{.AddValue = 0.3f});
    CommandBuffer cb(r.W);
    app::RandomSeed random = app::RandomSeed::FromIndex(1);
    Hit(Shot(servant), false, random, cb, monster);
    // The second hit is an explosion, which must leave out the hit sound: 6 for the first entry, 0
    // for this one.
    Hit(Shot(hero), true, random, cb, monster);
    cb.Playback();
    const auto entries = r.W.GetBuffer<DamageBuffer>(monster);
    ASSERT_EQ(entries.Length(), 2);
    EXPECT_TRUE(r.W.IsBufferEnabled<DamageBuffer>(monster));
    // The push is measured from the hero although the servant fired: (3, 4) divided by its length
    // 5.
    EXPECT_NEAR(entries[0].RepelForward.x, 0.6f, 1e-6);
    EXPECT_NEAR(entries[0].RepelForward.y, 0.8f, 1e-6);
    EXPECT_FLOAT_EQ(entries[0].DamageFactor, 3.0f);  // (1.2 + 0.3) x boss 2
    EXPECT_EQ(entries[0].HitSoundId, 6);
    EXPECT_EQ(entries[1].HitSoundId, 0);
    EXPECT_EQ(entries[0].From, EDamageFrom::Bullet);
    EXPECT_EQ(entries[0].FromParam, 50);
    EXPECT_EQ(entries[0].Attacker, servant);
    EXPECT_FLOAT_EQ(entries[0].SourceAtk, 20);
    EXPECT_EQ(entries[0].HitEffectId, 8);
    // The row has HitForce 0 and Shot sets 1, and the record carries the 1. RepelTime stays 0
    // because the scripted repel is disabled.
    EXPECT_FLOAT_EQ(entries[0].RepelForce, 1);
    EXPECT_FLOAT_EQ(entries[0].RepelTime, 0);
    const auto queue = r.W.GetBuffer<CreateBuffData>(r.Global);
    ASSERT_EQ(queue.Length(), 2);
    EXPECT_EQ(queue[0].BuffId, 11);
    EXPECT_EQ(queue[0].From, EBuffFrom::Bullet);
    EXPECT_EQ(queue[0].FromId, 50);
    const auto timers = r.W.GetBuffer<BulletHitCreature>(bullet);
    // Both hits struck the same monster, and each adds its own timer entry; with no interval buff
    // the timer is the row's 0.5.
    ASSERT_EQ(timers.Length(), 2);
    EXPECT_FLOAT_EQ(timers[0].Timer, 0.5f);
}

TEST_F(Bullets, HitTellsTheShootersSkillsAndItsSummoners) {
    const auto servantSkill = r.Skill(servant, 1);
    const auto heroSkill = r.Skill(hero, 2);
    CommandBuffer cb(r.W);
    app::RandomSeed random = app::RandomSeed::FromIndex(1);
    Hit(Shot(servant), false, random, cb, monster);
    cb.Playback();
    const auto own = r.W.GetBuffer<SkillTriggerData>(servantSkill);
    const auto up = r.W.GetBuffer<SkillTriggerData>(heroSkill);
    ASSERT_EQ(own.Length(), 1);
    ASSERT_EQ(up.Length(), 1);
    EXPECT_EQ(own[0].Type, app::ESkillTrigger::BulletHitEnemy);
    EXPECT_EQ(own[0].Entity, monster);
    EXPECT_EQ(own[0].IntValue1, 50);
    EXPECT_EQ(own[0].IntValue2, 4);
    // The flag tells a skill whose bullet hit: false for the shooter's own skill, true for the
    // summoner's, which hears of the servant's hit.
    EXPECT_FALSE(own[0].BoolValue1);
    EXPECT_TRUE(up[0].BoolValue1);
}

TEST_F(Bullets, ScriptedRepelReplacesThePushAndIntervalBuffsShortenTheTimer) {
    r.W.GetComponent<BulletRepel>(bullet) = BulletRepel{2, 3, 0.4f, 1};
    r.W.SetComponentEnabled<BulletRepel>(bullet, true);
    // This buff would raise an ordinary push, but the scripted force must still come out as
    // exactly 2.
    r.Buff(hero, BuffType::BulletHitForce, BuffCommonData{.AddFactor = 5, .AddValue = 5});
    r.Buff(hero, BuffType::BulletDamageInterval, BuffCommonData{.AddFactor = 1});
    CommandBuffer cb(r.W);
    app::RandomSeed random = app::RandomSeed::FromIndex(1);
    Hit(Shot(hero), false, random, cb, monster);
    cb.Playback();
    const auto e = r.W.GetBuffer<DamageBuffer>(monster)[0];
    EXPECT_FLOAT_EQ(e.RepelForce, 2);
    EXPECT_FLOAT_EQ(e.RepelTime, 0.4f);
    EXPECT_FLOAT_EQ(e.RepelMaxScale, 3);
    EXPECT_FLOAT_EQ(e.RepelCd, 1);
    // The interval is divided by one plus the buff factor: 0.5 / (1 + 1) = 0.25.
    EXPECT_FLOAT_EQ(r.W.GetBuffer<BulletHitCreature>(bullet)[0].Timer, 0.25f);
}

TEST_F(Bullets, StoppedIntervalsNeverLetTheCreatureBeHitAgain) {
    struct Case {
        float property, buff;
    } cases[] = {{-1, 0}, {0, -1}, {-2, -3}};
    for (const Case& c : cases) {
        r.Props(hero).Props.DmgIntervalFactor = c.property;
        // The buff and the timer of the case before are cleared; otherwise the factors would add
        // up and entry 0 would be an old timer.
        r.W.GetBuffer<BuffEntities>(hero).Clear();
        r.Factor(hero, BuffType::BulletDamageInterval, c.buff);
        r.W.GetBuffer<BulletHitCreature>(bullet).Clear();
        CommandBuffer cb(r.W);
        app::RandomSeed random = app::RandomSeed::FromIndex(1);
        Hit(Shot(hero), false, random, cb, monster);
        cb.Playback();
        const float t = r.W.GetBuffer<BulletHitCreature>(bullet)[0].Timer;
        // The sign is checked as well because isinf also accepts negative infinity, which would
        // count as already run out.
        EXPECT_TRUE(std::isinf(t) && t > 0) << c.property << " " << c.buff;
    }
}

TEST_F(Bullets, AppendedBuffsAndElementsPickOneWithTheBulletsOwnState) {
    const auto b1 = r.Buff(hero, BuffType::AppendBuffToBullet);
    r.W.AddComponent(b1, BuffAppendRandomIds{0, 0, 21, 22, 23, 0});
    const auto b2 = r.Buff(hero, BuffType::AppendElementToBullet);
    // The 1 is an element id, not a buff id; the Fire row turns it into buff 30.
    r.W.AddComponent(b2, BuffAppendRandomIds{0, 0, 1, 0, 0, 0});
    CommandBuffer cb(r.W);
    app::RandomSeed random = app::RandomSeed::FromIndex(9);
    // A copy of the seed replays the draws the hit should make: first one of three buffs, then one
    // of a single element. The order matters, as the final states are compared.
    app::RandomSeed expected = random;
    const uint32_t global = r.Random().Value;
    Hit(Shot(hero), false, random, cb, monster);
    cb.Playback();
    const uint32_t picked = expected.NextIndex(3);
    expected.NextIndex(1);
    EXPECT_EQ(random.Value, expected.Value);
    // The world's shared random state must stay untouched, so the pick depends on the bullet
    // alone.
    EXPECT_EQ(r.Random().Value, global);
    const auto queue = r.W.GetBuffer<CreateBuffData>(r.Global);
    ASSERT_EQ(queue.Length(), 3);
    // Entry 0 is the row's own buff 11, so the appended pick comes second; index 2, for example,
    // means buff 23.
    EXPECT_EQ(queue[1].BuffId, static_cast<int32_t>(21 + picked));
    EXPECT_EQ(queue[2].BuffId, 30);
    EXPECT_EQ(queue[2].From, EBuffFrom::Element);
}

TEST_F(Bullets, KnockBackWithoutADirectionIsZero) {
    BulletProperties b = Shot(hero);
    // With both at one point the difference has length 0, and dividing by it would give NaN
    // instead of a zero push.
    r.W.GetComponent<platform::ecs::EntityTransform>(monster).Position = {0, 0, 0};  // on the hero
    CommandBuffer cb(r.W);
    app::RandomSeed random = app::RandomSeed::FromIndex(1);
    Hit(b, false, random, cb, monster);
    // No position on the target: the running direction, then the hit offset, then nothing.
    const auto noPos = r.Creature();
    r.W.RemoveComponent<platform::ecs::EntityTransform>(noPos);
    Hit(b, false, random, cb, noPos);
    cb.Playback();
    EXPECT_EQ(r.W.GetBuffer<DamageBuffer>(monster)[0].RepelForward, float3{});
    EXPECT_EQ(r.W.GetBuffer<DamageBuffer>(noPos)[0].RepelForward, float3{});
    EXPECT_EQ(BulletHelper::SafeNormalize({0, 0, 0}), float3{});
    EXPECT_EQ(BulletHelper::SafeNormalize({0, 2, 0}), (float3{0, 1, 0}));
}

TEST_F(Bullets, SpeedSplitAndRadius) {
    const auto l = r.L();
    const BulletConfig row = r.BulletRows[0];
    r.Props(hero).Props.FlySpeedFactor = 1;
    r.Buff(hero, BuffType::BulletSpeed, BuffCommonData{.AddFactor = 0.5f, .CheckInt1 = 50});
    float acc = 0;
    // The property and the buff multiply: 10 x (1 + 1) x (1 + 0.5) = 30. Acceleration takes only
    // the buff: 2 x 1.5 = 3. With the flag set to true the buff drops out and the property stays,
    // giving 20 and 2.
    EXPECT_FLOAT_EQ(BulletHelper::CalcBulletVelocity(hero, false, row, acc, l), 30);
    EXPECT_FLOAT_EQ(acc, 3);
    EXPECT_FLOAT_EQ(BulletHelper::CalcBulletVelocity(hero, true, row, acc, l), 20);
    EXPECT_FLOAT_EQ(acc, 2);
    EXPECT_FLOAT_EQ(BulletHelper::CalcBulletVelocity(r.Global, false, row, acc, l), 10);

    struct Case {
        float factor, value;
        int32_t want;
    } cases[] = {{0, 2, 5}, {1, 2, 10}};
    for (const Case& c : cases) {
        RulesWorld w;
        const auto s = w.Creature();
        w.Buff(s, BuffType::BulletSplit, BuffCommonData{.AddFactor = c.factor, .AddValue = c.value, .TempData = 45});
        int32_t count = 0;
        float angle = 0;
        BulletHelper::CalcSplitInfo(row, true, s, count, angle, w.L());
        EXPECT_EQ(count, c.want);
        EXPECT_FLOAT_EQ(angle, 45);
    }
    int32_t count = 0;
    float angle = 0;
    BulletHelper::CalcSplitInfo(r.BulletRows[1], true, monster, count, angle, l);
    // A row with split count 0 still yields one bullet.
    EXPECT_EQ(count, 1);

    EXPECT_FLOAT_EQ(BulletHelper::CalcBulletBombRadius(row, true, monster, true, {}, 0, l), 0.1f);
    EXPECT_FLOAT_EQ(BulletHelper::CalcBulletBombRadius(row, false, monster, true, monster, 5, l), 0);
    r.Props(monster).Props.AtkRangeFactor = 1;
    r.Buff(monster, BuffType::BulletExplosionRange, BuffCommonData{.AddFactor = 0.5f});
    // Property and buff multiply here too: 2 x (1 + 1) x (1 + 0.5) = 6.
    EXPECT_FLOAT_EQ(BulletHelper::CalcBulletBombRadius(row, false, monster, false, {}, 2, l), 6);
}

TEST_F(Bullets, SideBySideSplitQueuesCopiesAcrossTheForward) {
    BulletSplit split;
    split.HorizCount = 3;
    split.HorizDist = 1;
    BulletProperties b = Shot(hero);
    b.BanBuff = true;
    CommandBuffer cb(r.W);
    BulletHelper::SplitHoriz(split, b, {0, 1, 0}, {0, 0, 0}, r.Global, cb.AsParallelWriter(), 2);
    cb.Playback();
    const auto q = r.W.GetBuffer<BulletCreateBuffer>(r.Global);
    ASSERT_EQ(q.Length(), 3);
    // The middle copy comes first, then one step to each side, at right angles to the forward
    // direction.
    const float xs[] = {0, -1, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(q[i].ShootPos.x, xs[i]);
        EXPECT_EQ(q[i].Direction, (float3{0, 1, 0}));
        // Copies are barred from splitting, so a split can't set off another one, and they inherit
        // BanBuff from the source bullet.
        EXPECT_TRUE(q[i].DisableSplit);
        EXPECT_TRUE(q[i].BanBuff);
        EXPECT_FALSE(q[i].AllowSkillEndAction);
    }
}

TEST_F(Bullets, BounceTwiceThenStopAndBehavioursBringTheirGroup) {
    BulletProperties b = Shot(hero);
    b.MaxBounceCount = 2;
    EXPECT_TRUE(BulletHelper::TryBounce({1, 0, 0}, {4, 4, 0}, b));
    EXPECT_EQ(b.ShootPos, (float3{4, 4, 0}));
    EXPECT_EQ(b.D1, (float3{1, 0, 0}));
    EXPECT_TRUE(BulletHelper::TryBounce({0, 1, 0}, {4, 4, 0}, b));
    // The limit of 2 is used up, so the third bounce is refused and the count stays at 2.
    EXPECT_FALSE(BulletHelper::TryBounce({0, 1, 0}, {4, 4, 0}, b));
    EXPECT_EQ(b.CurrBounceCount, 2);

    CommandBuffer cb(r.W);
    BulletHelper::AddBehaviour(r.G(), r.C(), 3, bullet, cb);
    // An id without a row adds nothing, so the three entries all come from behaviour 3: itself
    // first, then 1 and 5 from its group in row order, without 3 a second time.
    BulletHelper::AddBehaviour(r.G(), r.C(), 99, bullet, cb);
    cb.Playback();
    const auto rows = r.W.GetBuffer<BulletBehaviourBuffer>(bullet);
    ASSERT_EQ(rows.Length(), 3);
    EXPECT_EQ(rows[0].Id, 3);
    EXPECT_EQ(rows[1].Id, 1);
    EXPECT_EQ(rows[2].Id, 5);

    b.V1 = b.V2 = b.VTurn = 0;
    EXPECT_FALSE(BulletHelper::CheckCanReflect(b));
    b.VTurn = 1;
    EXPECT_TRUE(BulletHelper::CheckCanReflect(b));
}

// The same hits from jobs, with any number of workers, play back as the serial run does.
TEST_F(Bullets, JobsLeaveTheSerialRecords) {
    constexpr int32_t kMonsters = 24;
    // Each run builds a fresh world from the same rows, so the worker count is the only thing that
    // differs between runs.
    auto run = [&](uint32_t workers) {
        RulesWorld w;
        w.BulletRows = r.BulletRows;
        w.BuffRows = r.BuffRows;
        w.ElementRows = r.ElementRows;
        w.PublishRows();
        const auto shooter = w.Creature(app::ECreatureType::Character);
        const auto s = w.Skill(shooter, 1);
        const auto ab = w.Buff(shooter, BuffType::AppendBuffToBullet);
        w.W.AddComponent(ab, BuffAppendRandomIds{0, 0, 21, 22, 23, 0});
        std::vector<platform::ecs::Entity> targets, bullets;
        for (int32_t i = 0; i < kMonsters; ++i) {
            targets.push_back(w.Creature());
            w.W.GetComponent<platform::ecs::EntityTransform>(targets.back()).Position = {float(i), 1, 0};
            bullets.push_back(w.W.CreateEntity());
            // Every bullet has its own seed and hit list, so no job shares random state or a list
            // with another and the picks don't depend on scheduling.
            w.W.AddComponent(bullets.back(), app::RandomSeed::FromIndex(uint32_t(i)));
            w.W.AddBuffer<BulletHitCreature>(bullets.back());
        }
        w.W.SetWorkerCount(workers);
        CommandBuffer cb(w.W);
        auto writer = cb.AsParallelWriter();
        const auto l = w.L();
        const auto repels = w.W.Lookup<BulletRepel>();
        const auto cache = w.W.Lookup<CacheProperties>();
        const auto seeds = w.W.Lookup<app::RandomSeed>();
        const auto hitLists = w.W.LookupBuffer<BulletHitCreature>();
        BulletProperties b;
        b.BulletId = 50;
        b.MasterCreature = shooter;
        auto job = [&](uint32_t i) {
            // The loop index is the sort key, which fixes the playback order whichever worker
            // recorded the hit first.
            BulletHelper::HitCreature(b, bullets[i], repels, w.Global, w.Cache, cache, seeds[bullets[i]], {}, {},
                                      hitLists[bullets[i]], writer, int32_t(i), targets[i], false, l);
        };
        w.W.Jobs().Run(kMonsters, job);
        cb.Playback();
        std::vector<int32_t> out;
        // Buff and master are packed into one number, so buff 21 on index 5 reads 21005; this
        // keeps pairs apart while indices stay below 1000.
        for (const auto& q : w.W.GetBuffer<CreateBuffData>(w.Global)) out.push_back(q.BuffId * 1000 + q.Master.Index);
        for (const auto& t : w.W.GetBuffer<SkillTriggerData>(s)) out.push_back(t.Entity.Index);
        return out;
    };
    const auto serial = run(0);
    // Each of the 24 hits leaves three records: buff 11, one pick from 21 to 23, and one skill
    // trigger, 72 in all.
    EXPECT_EQ(serial.size(), size_t(kMonsters * 3));
    EXPECT_EQ(run(1), serial);
    EXPECT_EQ(run(4), serial);
}

}  // namespace
}  // namespace battle::test
