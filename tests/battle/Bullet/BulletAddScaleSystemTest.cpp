/*
 * Checks how a live bullet's scale follows its source scale, its own growth and the buffs of its
 * owner. The expected scale is the source scale times one plus the owner's buff factor, times one
 * plus the bullet's ScaleFactor. A growth raises that ScaleFactor, and the bomb radius where there
 * is one, frame by frame until its limit is reached. Bullets are shot first and changed
 * afterwards, so a frame has to run before a change can be read from the transform.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/Game/BuffType.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffTag.h"
#include "battle/Bullet/BulletAddScale.h"
#include "battle/Bullet/BulletTriggerData.h"
#include "battle/Creature/BuffEntities.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

// 30 stands still with a bomb radius of 1, 31 without one.
constexpr std::string_view kRows =
    "id\tResourceId\tScale\tVelocity\tBombRadius\tBehaviour\n"
    "30\t3\t1\t0\t1\t0\n"
    "31\t3\t1\t0\t0\t0\n";

// Hands its own two rows to the base battle in place of the default ones, so the tests here can
// shoot 30 and 31.
struct ScaleBattle : test::BulletBattle {
    ScaleBattle() : BulletBattle(kRows) {}

    float Scale(Entity e) { return World().GetComponent<platform::ecs::EntityTransform>(e).Scale; }
    float Factor(Entity e) { return World().GetComponent<BulletTriggerData>(e).ScaleFactor; }
    bool Growing(Entity e) { return World().IsComponentEnabled<BulletAddScale>(e); }
    // Sets the values before enabling the component, as the growth runs only while it is enabled.
    // In the values used below, the second is the growth per second and the third the amount to
    // grow.
    void Grow(Entity e, BulletAddScale grow) {
        World().SetComponent(e, grow);
        World().SetComponentEnabled<BulletAddScale>(e, true);
    }
    // A buff of the owner's, for bullets of one row only when onlyRow is set.
    Entity GiveBuff(Entity owner, app::BuffType type, float factor, int32_t onlyRow = 0) {
        BuffTag tag;
        tag.BuffType = type;
        BuffCommonData data;
        data.AddFactor = factor;
        data.CheckInt1 = onlyRow;
        // The buff is built directly, without a request or a lifetime. Putting it on the owner's
        // list is what makes it count for that owner's bullets.
        const Entity e = World().CreateEntity(tag, data, BuffProperties{});
        World().GetBuffer<BuffEntities>(owner).Add({e});
        return e;
    }
};

TEST(BulletAddScaleSystemTest, AGrowthOfHalfAPerSecondToOneTakesOneHundredAndOneSteps) {
    for (const int32_t row : {30, 31}) {
        SCOPED_TRACE(row);
        platform::engine::LogCapture log;
        ScaleBattle b;
        const Entity bullet = b.Shoot(row, {0, 0, 0});
        const float source = b.Props(bullet).SourceScale;
        const float radius = b.Props(bullet).BombRadius;
        b.Grow(bullet, {0, 0.5f, 1});
        // Growth of one frame: 0.02 s at 0.5 a second is 0.01.
        const float step = b.Dt() * 0.5f;
        float factor = 0;
        float grownRadius = radius;
        // Repeats the additions one by one, as the exact comparisons below need the same rounding
        // as a running sum; 101 * step could differ in the last bits. A radius of zero stays zero,
        // which is the case of row 31.
        for (int i = 0; i < 101; ++i) {
            factor += step;
            if (grownRadius > 0) grownRadius += step;
        }
        b.Frames(101);
        // Independently of the float sum: 101 frames of 0.02 s at 0.5 a second grow the factor by
        // 1.01, so the bullet is 2.01 times its source scale.
        EXPECT_NEAR(b.Factor(bullet), 1.01f, 1e-4f);
        EXPECT_NEAR(b.Scale(bullet), source * 2.01f, 0.01f);
        EXPECT_TRUE(b.Growing(bullet));  // switched off by the update that finds it done
        EXPECT_EQ(b.Factor(bullet), factor);
        EXPECT_EQ(b.Props(bullet).BombRadius, grownRadius);
        // The factor is compared exactly but the scale with some slack, because a very small
        // change of scale is not written and the transform may trail the factor.
        EXPECT_NEAR(b.Scale(bullet), source * (1 + factor), 0.01f);
        // The finishing update switches the growth off without another step, so the factor keeps
        // its 1.01 and is not cut back to 1.
        b.Frames(1);
        EXPECT_FALSE(b.Growing(bullet));
        EXPECT_EQ(b.Factor(bullet), factor);
        EXPECT_EQ(b.Props(bullet).BombRadius, row == 30 ? grownRadius : 0.0f);
    }
}

TEST(BulletAddScaleSystemTest, AGrowthWithoutRoomOnlySwitchesOff) {
    platform::engine::LogCapture log;
    ScaleBattle b;
    const Entity bullet = b.Shoot(30, {0, 0, 0});
    // A limit of 0 is reached from the start, so the first update ends the growth before taking
    // any step.
    b.Grow(bullet, {0, 0.5f, 0});
    b.Frames(1);
    EXPECT_FALSE(b.Growing(bullet));
    EXPECT_EQ(b.Factor(bullet), 0);
}

TEST(BulletAddScaleSystemTest, FinishedAndPausedBulletsDoNotGrow) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "finished");
        platform::engine::LogCapture log;
        ScaleBattle b;
        const Entity bullet = b.Shoot(30, {0, 0, 0});
        b.Grow(bullet, {0, 0.5f, 1});
        if (paused) b.Global().SetInPause(true);
        else b.World().SetComponentEnabled<BulletDestroyTag>(bullet, true);
        b.Frames(2);
        EXPECT_EQ(b.Factor(bullet), 0);
        // Still enabled: such a bullet is passed over entirely, not treated as having finished its
        // growth.
        EXPECT_TRUE(b.Growing(bullet));
    }
}

TEST(BulletAddScaleSystemTest, TheOwnersBulletScaleBuffsResizeLiveBulletsUnlessTheyBanBuffs) {
    for (const bool banBuff : {false, true}) {
        SCOPED_TRACE(banBuff);
        platform::engine::LogCapture log;
        ScaleBattle b;
        // Builds the request by hand because the ban on buffs has to be set before the bullet is
        // made.
        BulletCreateBuffer r = b.Request(31, {0, 0, 0});
        r.BanBuff = banBuff;
        const Entity bullet = b.Shoot(r);
        const float source = b.Props(bullet).SourceScale;
        EXPECT_FLOAT_EQ(b.Scale(bullet), source);
        // Given after the bullet was built, so the new scale can come only from the update of live
        // bullets.
        b.GiveBuff(b.Hero, app::BuffType::BulletScale, 0.5f);
        b.Frames(1);
        EXPECT_FLOAT_EQ(b.Scale(bullet), banBuff ? source : source * 1.5f);
    }
}

TEST(BulletAddScaleSystemTest, BulletsWithAndWithoutAScaleFactorBothTakeTheirOwnersScale) {
    platform::engine::LogCapture log;
    ScaleBattle b;
    const BulletCreateBuffer r = b.Request(31, {0, 0, 0});
    const Entity withFactor = b.Shoot(r);
    const Entity without = b.Shoot(r);
    b.World().GetComponent<BulletTriggerData>(withFactor).ScaleFactor = 1;
    // Leaves a bullet without trigger data, which then has no ScaleFactor to multiply by.
    ASSERT_TRUE(b.World().RemoveComponent<BulletTriggerData>(without));
    b.GiveBuff(b.Hero, app::BuffType::BulletScale, 0.5f);
    b.Frames(1);
    const float source = b.Props(without).SourceScale;
    // 1.5 from the buff, times 1 + 1 from the ScaleFactor. Both bullets come from the same
    // request, so one source scale serves for both.
    EXPECT_FLOAT_EQ(b.Scale(withFactor), source * 1.5f * 2);
    EXPECT_FLOAT_EQ(b.Scale(without), source * 1.5f);
}

TEST(BulletAddScaleSystemTest, InterleavedOwnersAndKindsEachTakeTheirOwnOwnersScaleEveryFrame) {
    for (const uint32_t workers : {0u, 3u}) {
        SCOPED_TRACE(workers);
        platform::engine::LogCapture log;
        ScaleBattle b;
        b.World().SetWorkerCount(workers);
        const Entity other = b.Body({5, 5, 0}, ETeamId::Player);
        // An attack range buff enlarges the hero's bullets too, of either row. The buff of the
        // other owner doubles row 31 only.
        const Entity heroRange = b.GiveBuff(b.Hero, app::BuffType::AtkRange, 0.5f);
        b.GiveBuff(other, app::BuffType::BulletScale, 1.0f, 31);
        // Owners and kinds alternate from bullet to bullet, over more than one batch of rows.
        for (int i = 0; i < 300; ++i) {
            BulletCreateBuffer r;
            // The row changes every two bullets and the owner every bullet, so all four pairs
            // occur: 0 is hero with 30, 1 other with 30, 2 hero with 31, 3 other with 31.
            r.BulletId = 30 + (i / 2) % 2;
            r.ParentCreature = i % 2 ? other : b.Hero;
            r.ShootPos = {static_cast<float>(i % 20) * 0.3f, static_cast<float>(i / 20) * 0.3f, 0};
            r.Direction = {0, 1, 0};
            b.Global().BulletCreateBuffer.Add(r);
        }
        auto expect = [&](float heroFactor) {
            int32_t seen = 0;
            b.World().Query<const BulletProperties, const platform::ecs::EntityTransform>().ForEach(
                [&](Entity e, const BulletProperties& p, const platform::ecs::EntityTransform& t) {
                    const float want = p.MasterCreature == b.Hero ? p.SourceScale * heroFactor
                                       : p.BulletId == 31         ? p.SourceScale * 2
                                                                  : p.SourceScale;
                    EXPECT_FLOAT_EQ(t.Scale, want) << e.Index;
                    ++seen;
                });
            // Makes sure all 300 bullets were built and compared; an empty query would otherwise
            // pass unnoticed.
            EXPECT_EQ(seen, 300);
        };
        b.Frames(2);
        expect(1.5f);
        // A buff changed between frames is read again: nothing is kept from the frame before.
        b.World().GetComponent<BuffCommonData>(heroRange).AddFactor = 1.0f;
        b.Frames(1);
        expect(2.0f);
    }
}

TEST(BulletAddScaleSystemTest, AChangeBelowTheToleranceLeavesTheScale) {
    platform::engine::LogCapture log;
    ScaleBattle b;
    const Entity bullet = b.Shoot(31, {0, 0, 0});
    const float source = b.Props(bullet).SourceScale;
    // Dividing by the source scale makes the change of the final scale 0.004 whatever the row
    // says.
    b.World().GetComponent<BulletTriggerData>(bullet).ScaleFactor = 0.004f / source;
    b.Frames(1);
    // Compared exactly, since the transform must not have been written at all.
    EXPECT_EQ(b.Scale(bullet), source);
    b.World().GetComponent<BulletTriggerData>(bullet).ScaleFactor = 0.02f / source;
    b.Frames(1);
    // Once the difference is large enough the scale takes the full new value, not just the part
    // above the tolerance.
    EXPECT_FLOAT_EQ(b.Scale(bullet), source + 0.02f);
}

}  // namespace
