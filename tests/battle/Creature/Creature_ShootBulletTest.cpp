// Timed shooting: the volley schedule on 32-bit float timers, turning emitters, origins, the
// muzzle effect and its removal with the emitter, and the bullets reaching the bullet factory.
#include <gtest/gtest.h>

#include <vector>

#include "app/Utility/MathHelper.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Creature/Creature_ShootBullet.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Global/BulletCreateBuffer.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using app::MathHelper;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// One shooter and the global queues in a bare world; Frame() runs the shooter's step once.
struct Range {
    // Declared first because the two entities below are made from it, and members are initialised
    // in declaration order.
    platform::ecs::World W;
    Entity Global = W.CreateEntity();
    Entity Shooter = W.CreateEntity();
    CreatureProperties Props;
    // Away from the origin, so a test can tell a position relative to the shooter from one in the
    // world.
    platform::ecs::EntityTransform Transform{{2, 3, 0}, {}, 1};
    app::RandomSeed Random{12345, 0};

    Range() {
        W.AddBuffer<BulletCreateBuffer>(Global);
        W.AddBuffer<EffectCreateBuffer>(Global);
        W.AddBuffer<ShootBulletBuffer>(Shooter);
        W.AddBuffer<DestroyEffectChild>(Shooter);
        // Starts switched off, so finding it enabled later shows that the shooting step switched
        // it on.
        W.SetBufferEnabled<DestroyEffectChild>(Shooter, false);
        Props.AtkValue = AtkValue(17, 0.25f, 2, ETeamId::Player);
    }
    void Add(const ShootBulletBuffer& e) { W.GetBuffer<ShootBulletBuffer>(Shooter).Add(e); }
    int32_t Emitters() { return W.GetBuffer<ShootBulletBuffer>(Shooter).Length(); }
    // The bullets queued by this frame.
    std::vector<BulletCreateBuffer> Frame(float dt) {
        // What the step records through the writer takes effect only at Playback, so the bullet
        // queue is fetched after that call.
        platform::ecs::CommandBuffer cb(W);
        auto writer = cb.AsParallelWriter();
        Creature_ShootBullet::Shoot(Shooter, 0, dt, Global, Props, Transform, Random,
                                    W.GetBuffer<ShootBulletBuffer>(Shooter), writer);
        cb.Playback();
        auto queue = W.GetBuffer<BulletCreateBuffer>(Global);
        // The queue is copied and then cleared, so each call returns only its own frame's bullets.
        // The effect queue is left alone, and a test that counts effects has to clear it itself.
        std::vector<BulletCreateBuffer> out(queue.begin(), queue.end());
        queue.Clear();
        return out;
    }
};

// Fields not set here keep their defaults, so without further changes the bullets go straight up
// from the shooter's own position.
ShootBulletBuffer Emitter(float interval, int32_t count, float life) {
    ShootBulletBuffer e{};
    e.BulletId = 2;
    e.Direction = {0, 1, 0};
    e.ShootInterval = interval;
    e.IntervalShootCount = count;
    e.MaxContTime = life;
    return e;
}

struct ScheduleCase {
    float Dt;
    std::vector<int> Volleys;  // frames (from 1) that fire
    int RemovedIn;
};

class ShootScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ShootScheduleTest, VolleysFollowTheFloatTimers) {
    Range r;
    r.Add(Emitter(0.1f, 1, 0.3f));
    std::vector<int> fired;
    int removed = 0;
    // The limit of 30 frames ends the loop even if the emitter is never removed; removed then
    // stays 0 and the comparison below fails.
    for (int frame = 1; frame <= 30 && removed == 0; ++frame) {
        // The volley is noted before the removal check, because one frame can do both: at a step
        // of 0.02 frame 16 fires the last volley and ends the emitter.
        if (!r.Frame(GetParam().Dt).empty()) fired.push_back(frame);
        if (r.Emitters() == 0) removed = frame;
    }
    EXPECT_EQ(fired, GetParam().Volleys);
    EXPECT_EQ(removed, GetParam().RemovedIn);
    EXPECT_FALSE(r.W.IsBufferEnabled<ShootBulletBuffer>(r.Shooter));
}

// With an interval of 0.1, three steps of 0.03 give only 0.09 and a fourth gives 0.12, so volleys
// come four frames apart. Steps of 0.02 fill the interval in five, giving frames 1, 6, 11 and 16.
INSTANTIATE_TEST_SUITE_P(Steps, ShootScheduleTest,
                         ::testing::Values(ScheduleCase{0.03f, {1, 5, 9}, 11},
                                           ScheduleCase{0.02f, {1, 6, 11, 16}, 16}));

TEST(ShootBulletTest, ZeroLifetimeFiresOneTurningVolleyAndEnds) {
    Range r;
    ShootBulletBuffer e = Emitter(0.5f, 5, 0);
    e.RotateAngle = 10;
    r.Add(e);
    const auto bullets = r.Frame(0.02f);
    ASSERT_EQ(bullets.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Bullet i is turned i times 10 degrees from the emitter's direction, so the first one
        // keeps that direction and the fifth is turned by 40.
        const float3 want = MathHelper::RotateForward({0, 1, 0}, 10.0f * static_cast<float>(i));
        EXPECT_EQ(bullets[static_cast<size_t>(i)].Direction, want) << i;
        // Toward decreasing compass angle: 0, 350, 340, ...
        if (i > 0) {
            // Bullet 0 is left out because its angle is 0 while the formula would give 360; bullet
            // 4 gives 320.
            EXPECT_NEAR(MathHelper::Forward2Angle(want), 360.0f - 10.0f * static_cast<float>(i), 1e-3f);
        }
    }
    // A lifetime of 0 still allows the first volley, and the emitter goes in that same frame.
    EXPECT_EQ(r.Emitters(), 0);
}

TEST(ShootBulletTest, BulletsCarryTheShootersAttackOriginAndSkill) {
    Range r;
    ShootBulletBuffer e = Emitter(1, 1, 1);
    // The start point adds the muzzle offset and the start distance along the direction to the
    // shooter's position: y is 3 + 0.5 + 2 = 5.5, and x stays 2.
    e.MuzzlePos = {0, 0.5f, 0};
    e.StartOverDist = 2;
    e.DisableSplit = true;
    e.SkillEntity = r.W.CreateEntity();
    r.Add(e);
    const auto bullets = r.Frame(0.02f);
    ASSERT_EQ(bullets.size(), 1u);
    const BulletCreateBuffer& b = bullets[0];
    EXPECT_EQ(b.BulletId, 2);
    EXPECT_EQ(b.AtkValue, r.Props.AtkValue);
    // The zero forced origin means the shooter's own position.
    EXPECT_EQ(b.ShootPos, (float3{2, 5.5f, 0}));
    EXPECT_EQ(b.ParentCreature, r.Shooter);
    EXPECT_TRUE(b.DisableSplit);
    EXPECT_EQ(b.SkillEntity, e.SkillEntity);
    EXPECT_FALSE(b.ImmediatelyBomb);
    EXPECT_TRUE(b.TraceCreature.IsNull());
    EXPECT_EQ(b.ScaleFactor, 0.0f);

    // The first emitter is still in its one second interval, so the only bullet of the next frame
    // comes from this one. It has no muzzle offset or start distance, so the forced point must
    // come back unchanged.
    ShootBulletBuffer forced = Emitter(1, 1, 1);
    forced.ForceShootPos = {-1, -1, 0};
    r.Add(forced);
    EXPECT_EQ(r.Frame(0.02f).at(0).ShootPos, (float3{-1, -1, 0}));
}

TEST(ShootBulletTest, SweepingEmitterTurnsEveryBulletOfAVolleyByTheTimer) {
    Range r;
    ShootBulletBuffer e = Emitter(0.05f, 3, 1);
    e.RotateSpeed = 90;
    e.RotateAngle = 10;  // not used while sweeping
    r.Add(e);
    const auto bullets = r.Frame(0.02f);
    ASSERT_EQ(bullets.size(), 3u);
    // The timer already includes this frame's step at the first volley, so all three bullets share
    // one turn of 90 x 0.02 = 1.8 degrees.
    const float3 want = MathHelper::RotateForward({0, 1, 0}, 90.0f * 0.02f);
    for (const auto& b : bullets) EXPECT_EQ(b.Direction, want);
}

TEST(ShootBulletTest, BadVolleySizeIsLoggedAndFiresOne) {
    Range r;
    r.Add(Emitter(1, 0, 1));
    platform::engine::LogCapture log;
    EXPECT_EQ(r.Frame(0.02f).size(), 1u);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "creature shoot bullet error, intervalShootCount <= 0?"));
    // The corrected size is written back to the stored emitter, not just used for this volley.
    EXPECT_EQ(r.W.GetBuffer<ShootBulletBuffer>(r.Shooter)[0].IntervalShootCount, 1);
}

struct MuzzleCase {
    float AliveTime;
    // True where the emitter has to remove the effect itself, which is the case for an alive time
    // of 0.
    bool Tracked;
};

class MuzzleTest : public ::testing::TestWithParam<MuzzleCase> {};

TEST_P(MuzzleTest, FirstBulletBringsTheEffectAndALastingOneLeavesWithTheEmitter) {
    Range r;
    // The interval equals the frame step and the life spans several steps, so later volleys get
    // the chance to queue a second effect by mistake.
    ShootBulletBuffer e = Emitter(0.02f, 1, 0.1f);
    e.MuzzleEffectId = 77;
    e.MuzzleAliveTime = GetParam().AliveTime;
    e.StartOverDist = 1;
    r.Add(e);
    // The step draws the effect's uid from this seed, so the state is saved first and the same
    // draw is repeated on a copy to get the expected uid.
    const app::RandomSeed before = r.Random;
    r.Frame(0.02f);
    auto effects = r.W.GetBuffer<EffectCreateBuffer>(r.Global);
    ASSERT_EQ(effects.Length(), 1);
    const EffectCreateBuffer fx = effects[0];
    // Emptied after the entry has been copied, so the length check after the loop counts only
    // effects from later volleys.
    effects.Clear();
    app::RandomSeed copy = before;
    EXPECT_EQ(fx.Uid, FactoryHelper::GetRandomUid(copy));
    EXPECT_EQ(fx.ResourceId, 77);
    EXPECT_EQ(fx.Parent, r.Shooter);
    // Relative to the parent: just the start distance of 1 along the direction, without the
    // shooter's position (2, 3, 0).
    EXPECT_EQ(fx.Pos, (float3{0, 1, 0}));
    EXPECT_EQ(fx.Scale, 1.0f);
    EXPECT_EQ(fx.DelayDestroy, GetParam().AliveTime);
    EXPECT_FALSE(fx.RotateData.Enable);
    EXPECT_TRUE(fx.UnderCreature);

    while (r.Emitters() > 0) r.Frame(0.02f);
    EXPECT_EQ(r.W.GetBuffer<EffectCreateBuffer>(r.Global).Length(), 0);  // first bullet only
    auto destroy = r.W.GetBuffer<DestroyEffectChild>(r.Shooter);
    if (GetParam().Tracked) {
        ASSERT_EQ(destroy.Length(), 1);
        EXPECT_EQ(destroy[0].Uid, fx.Uid);
        EXPECT_TRUE(r.W.IsBufferEnabled<DestroyEffectChild>(r.Shooter));
    } else {
        EXPECT_EQ(destroy.Length(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, MuzzleTest, ::testing::Values(MuzzleCase{0, true}, MuzzleCase{0.5f, false}));

// An emitter as a skill action writes it: in the creature group its bullets are queued with the
// shooter's attack, and the bullet factory builds them at the start of the next frame.
TEST(ShootBulletTest, EmitterInABattleReachesTheBulletFactory) {
    battle::test::CombatBattle b;
    b.Start();
    const Entity shooter = b.Hero;
    std::vector<int32_t> queued;
    auto record = b.Probe->Each;
    // The fixture's own callback is wrapped and still called, so its recording goes on while the
    // queue length is sampled each frame.
    b.Probe->Each = [&, record] {
        queued.push_back(b.Global().BulletCreateBuffer.Length());
        record();
    };
    // The request runs later, inside a frame, so it captures the shooter by value.
    b.Writer->Pending.push_back([=](platform::ecs::CommandBuffer& cb, Entity) {
        ShootBulletBuffer e = Emitter(0.1f, 2, 0.2f);
        e.BulletId = 1;
        cb.AppendToBuffer(shooter, e);
        cb.SetBufferEnabled<ShootBulletBuffer>(shooter, true);
    });
    b.Frames(1);
    ASSERT_EQ(queued.back(), 2);
    const auto pending = b.Global().BulletCreateBuffer;
    for (const auto& q : pending) EXPECT_EQ(q.AtkValue, b.Props(shooter).AtkValue);
    b.Frames(1);
    int bullets = 0;
    b.World().Query<const BulletProperties>().ForEach([&](const BulletProperties& p) {
        // Only the hero's bullets count, since other creatures in the battle may have bullets too.
        if (p.MasterCreature == shooter) ++bullets;
    });
    EXPECT_EQ(bullets, 2);
}

}  // namespace
