/*
 * Drives bullet movement frame by frame in a small test battle and checks position, distance,
 * time, direction and rotation. A test shoots a bullet, in some cases overwrites its
 * BulletProperties to bring on orbiting, homing or a forced distance, then runs frames and reads
 * the components back. Where a change is measured, the start values are read after the shot, so
 * whatever the shot itself used up drops out. Tolerances cover float rounding, while exact
 * comparisons mark values that a frame must leave untouched.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/Creature/InDeadTag.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Bullet/BulletBattle.h"

using namespace battle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

TEST(BulletMoveSystemTest, AStraightBulletFliesItsSpeedAlongItsDirectionAndStandsStillWhilePaused) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity e = b.Shoot(1, {1, 2, 0}, {1, 0, 0});
    ASSERT_FALSE(e.IsNull());
    const float3 start = b.Pos(e);
    const float flown = b.Props(e).CurDist;
    b.Frames(3);
    // At a 0.02 s frame one step is 5 * 0.02 = 0.1 units, so three frames add 0.3 to both x and
    // CurDist.
    const float step = 5 * b.Dt();
    EXPECT_NEAR(b.Pos(e).x, start.x + 3 * step, 1e-4f);
    EXPECT_NEAR(b.Pos(e).y, start.y, 1e-5f);
    EXPECT_NEAR(b.Props(e).CurDist, flown + 3 * step, 1e-4f);
    EXPECT_NEAR(b.Props(e).RunningDirection.x, 1, 1e-6f);

    const float3 held = b.Pos(e);
    const float time = b.Props(e).RunningTime;
    b.Global().SetInPause(true);
    b.Frames(2);
    // Compared exactly, unlike the flight above: a paused frame must not write position or time at
    // all, so there is no rounding to allow for.
    EXPECT_EQ(b.Pos(e).x, held.x);
    EXPECT_EQ(b.Pos(e).y, held.y);
    EXPECT_EQ(b.Props(e).RunningTime, time);
}

TEST(BulletMoveSystemTest, AStillBulletCountsItsTimeAndKeepsItsDirection) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity e = b.Shoot(4, {1, 2, 0}, {0, -1, 0});
    const float3 start = b.Pos(e);
    const float time = b.Props(e).RunningTime;
    b.Frames(2);
    EXPECT_EQ(b.Pos(e).x, start.x);
    EXPECT_EQ(b.Pos(e).y, start.y);
    // The clock runs although no distance is covered, so a bullet with no speed can still reach
    // the end of its lifetime.
    EXPECT_NEAR(b.Props(e).RunningTime, time + 2 * b.Dt(), 1e-6f);
    EXPECT_EQ(b.Props(e).RunningDirection, (float3{0, -1, 0}));
}

TEST(BulletMoveSystemTest, ALegEndBouncesWithinAQuarterTurnOfTheWayBackOrExplodesWithoutMoving) {
    struct Case {
        int32_t Id;
        bool Bounces;
    };
    for (const Case c : {Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.Id);
        platform::engine::LogCapture log;
        test::BulletBattle b;
        const Entity e = b.Shoot(c.Id);
        float3 before = b.Pos(e);
        int frames = 0;
        // Steps by the bullet's own clock instead of a fixed frame count. The cap of 100 turns a
        // clock that never gets there into a failure at the assert below, not an endless loop.
        while (b.Props(e).RunningTime < b.Props(e).ContTime && frames < 100) {
            before = b.Pos(e);
            b.Frames(1);
            ++frames;
        }
        ASSERT_LT(frames, 100);
        // The frame that found the lifetime spent has not moved the bullet yet; the next one ends the leg.
        before = b.Pos(e);
        b.Frames(1);
        EXPECT_EQ(b.Pos(e).x, before.x);  // z is draw depth, set by the frame
        EXPECT_EQ(b.Pos(e).y, before.y);
        EXPECT_EQ(b.Finished(e), !c.Bounces);  // exploded in the same frame
        const BulletProperties& p = b.Props(e);
        if (c.Bounces) {
            // A bounce starts a new leg where the old one ended: the time goes back to 0 and
            // ShootPos becomes the turning point. HitForce is 0 after it, while the exploding row
            // still shows 2.
            EXPECT_EQ(p.CurrBounceCount, 1);
            EXPECT_EQ(p.RunningTime, 0);
            EXPECT_EQ(p.HitForce, 0);
            EXPECT_EQ(p.ShootPos.x, before.x);
            EXPECT_EQ(p.ShootPos.y, before.y);
            EXPECT_EQ(p.D1, p.RunningDirection);
            EXPECT_NEAR(Length(p.D1), 1, 1e-5f);
            // The dot product is -1 for straight back and 0 for sideways; the 1e-5 lets an exact
            // quarter turn pass in spite of rounding.
            EXPECT_LE(Dot(p.D1, float3{0, 1, 0}), 1e-5f);  // within 90 degrees of straight back
        } else {
            EXPECT_EQ(p.CurrBounceCount, 0);
            EXPECT_EQ(p.HitForce, 2);
        }
    }
}

TEST(BulletMoveSystemTest, AnOrbitingBulletTurnsByItsOrbitSpeedEachFrame) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity e = b.Shoot(4);
    BulletProperties& p = b.Props(e);
    // Angle 0 on this circle is the point (10, 2), so the expected positions do not depend on
    // where the bullet was shot.
    p.AroundPos = {10, 0, 0};
    p.AroundRadiusX = p.AroundRadiusY = 2;
    p.VTurn = 1;
    p.AroundAngle = 0;
    // The hand-worked numbers below hold for a 0.02 s frame alone, so another frame length stops
    // the test here.
    ASSERT_EQ(b.Dt(), 0.02f);
    b.Frames(1);
    // Worked out by hand: one turn a second of VTurn is about 19.739208 degrees, so a 0.02 s frame
    // turns 0.394784 degrees; on a circle of radius 2 around (10, 0) from the +y axis, clockwise,
    // that is (10 + 2 sin 0.394784°, 2 cos 0.394784°).
    EXPECT_NEAR(b.Props(e).AroundAngle, 0.394784f, 1e-5f);
    EXPECT_NEAR(b.Pos(e).x, 10.013780f, 1e-4f);
    EXPECT_NEAR(b.Pos(e).y, 1.999953f, 1e-4f);
    // With the frame above this makes 50 frames of 0.02 s, one full second: the angle reaches
    // 19.739208 degrees and x is 10 + 2 sin 19.739208° = 10.675479. Tolerances are wider because
    // fifty small additions pile up rounding.
    b.Frames(49);
    EXPECT_NEAR(b.Props(e).AroundAngle, 19.739208f, 1e-3f);
    EXPECT_NEAR(b.Pos(e).x, 10.675479f, 1e-3f);
    EXPECT_NEAR(b.Pos(e).y, 1.882479f, 1e-3f);
}

TEST(BulletMoveSystemTest, AForcedDistanceFlownExplodesTheBullet) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity e = b.Shoot(1);
    // Two frames fly 2 * 5 * 0.02 = 0.2 units; the 0.0001 taken off keeps rounding from leaving
    // the bullet just short of the limit after them.
    b.Props(e).ForceDistance = b.Props(e).CurDist + 2 * 5 * b.Dt() - 1e-4f;
    b.Frames(2);
    // The limit is already passed here, yet the bullet lives on: the frame that reaches the
    // distance still only moves it, and the following frame explodes it.
    EXPECT_FALSE(b.Finished(e));
    b.Frames(1);
    EXPECT_TRUE(b.Finished(e));
    const float3 held = b.Pos(e);
    b.Frames(1);
    EXPECT_EQ(b.Pos(e).x, held.x);
    EXPECT_EQ(b.Pos(e).y, held.y);
}

TEST(BulletMoveSystemTest, HomingTurnsOntoTheAimAtMostOnceAndStaysFiniteOnIt) {
    struct Case {
        float VTurn;
        float Share;  // of the aim direction in the new D1
    };
    // VTurn is divided by the frame time below, so one frame turns by the case's number. A share
    // of 0.6 blends (0, 1) towards (1, 0) into (0.6, 0.4), which is not unit length; 3.0 would
    // overshoot the aim, so it is held at 1 and gives (1, 0).
    for (const Case c : {Case{0.6f, 0.6f}, Case{3.0f, 1.0f}}) {
        SCOPED_TRACE(c.VTurn);
        platform::engine::LogCapture log;
        test::BulletBattle b;
        const Entity e = b.Shoot(4, {0, 0, 0}, {0, 1, 0});
        const Entity target = b.Creature();
        b.World().GetComponent<platform::ecs::EntityTransform>(target).Position = {5, 0, 0};
        if (!b.World().HasComponent<platform::ecs::WorldMatrix>(target))
            b.World().AddComponent(target, platform::ecs::WorldMatrix{});
        b.Frames(1);
        BulletProperties& p = b.Props(e);
        p.HeadingMethod = EHeadingMethod::NearEnemy;
        p.HeadingToTarget = target;
        p.VTurn = c.VTurn / b.Dt();
        p.D1 = {0, 1, 0};
        b.Frames(1);
        const float3 d1 = b.Props(e).D1;
        EXPECT_NEAR(d1.x, c.Share, 1e-4f);
        EXPECT_NEAR(d1.y, 1 - c.Share, 1e-4f);

        b.Props(e).HeadingOffset = b.Pos(e) - float3{5, 0, 0};  // the aim point is the bullet itself
        b.Frames(1);
        // The way to the aim now has length zero, and dividing by that length would give NaN. A
        // zero vector is accepted here as well as a valid direction.
        EXPECT_TRUE(app::MathHelper::IsValid(b.Props(e).D1) || app::MathHelper::IsZero(b.Props(e).D1));
        EXPECT_FALSE(app::MathHelper::IsNAN(b.Props(e).D1));
    }
}

// The target stands at (2, 2) and the shot leaves along +y, so a live target must bend the path
// and a dead one must not. The loop's 100 frames cover about 10 units at speed 5, enough for
// either flight.
TEST(BulletMoveSystemTest, ATracedBulletExplodesOnArrivalAndFliesItsForcedDistanceOnceTheCreatureDies) {
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead" : "live");
        platform::engine::LogCapture log;
        test::BulletBattle b;
        const Entity target = b.Monster({2, 2, 0});
        b.World().SetComponentEnabled<InDeadTag>(target, dead);
        BulletCreateBuffer r;
        r.BulletId = 1;
        r.ParentCreature = b.Hero;
        r.ShootPos = {0, 0, 0};
        r.Direction = {0, 1, 0};
        r.AtkValue.Team = ETeamId::Monster;  // looks for characters: the target is only traced
        r.TraceCreature = target;
        r.ForceDistance = 0.5f;
        const Entity e = b.Shoot(r);
        int frames = 0;
        while (!b.Finished(e) && frames++ < 100) b.Frames(1);
        ASSERT_TRUE(b.Finished(e));
        const BulletProperties& p = b.Props(e);
        if (dead) {
            EXPECT_GE(p.CurDist, 0.5f);
            // Distance grows in steps of 5 * 0.02 = 0.1, so the bullet may pass the forced 0.5 by
            // less than one step, plus rounding.
            EXPECT_LT(p.CurDist, 0.5f + 5 * b.Dt() + 1e-4f);
            EXPECT_NEAR(b.Pos(e).x, 0, 1e-5f);  // straight on along the first direction
        } else {
            const float3 d = b.Pos(e) - float3{2, 2, 0};
            EXPECT_LT(std::sqrt(d.x * d.x + d.y * d.y), 0.25f);
            // The straight way to the target is about 2.83; less the 0.25 allowed above, at least
            // 2.58 must have been flown, far beyond the forced 0.5.
            EXPECT_GT(p.CurDist, 2.5f);  // the forced distance does not count while it lives
            EXPECT_EQ(p.VTurn, 30);
        }
    }
}


TEST(BulletMoveSystemTest, AFlyingBulletFacesItsWayAndASpinningOneTurnsBySpeed) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity e = b.Shoot(1, {0, 0, 0}, {1, 0, 0});
    b.Frames(1);
    const auto& rotation = b.World().GetComponent<platform::ecs::EntityTransform>(e).Rotation;
    // A turn of -90 degrees about z takes the template's +y onto +x.
    EXPECT_NEAR(rotation.z, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(rotation.w, std::sqrt(0.5f), 1e-5f);
    b.Props(e).SelfRotateSpeed = 90;
    // A copy is needed, because rotation is a reference into the component that the next frame
    // writes to.
    const platform::engine::quaternion before = rotation;
    b.Frames(1);
    // The spin is added to the rotation last shown, 90 * 0.02 = 1.8 degrees in this frame, not to
    // a facing worked out from the direction.
    const platform::engine::quaternion expect = app::MathHelper::RotateQuaternion(before, 90 * b.Dt());
    const auto& spun = b.World().GetComponent<platform::ecs::EntityTransform>(e).Rotation;
    EXPECT_NEAR(spun.z, expect.z, 1e-6f);
    EXPECT_NEAR(spun.w, expect.w, 1e-6f);
}

TEST(BulletMoveSystemTest, AFacingKeptWhileFlyingStraightFollowsEveryTurnOfTheWay) {
    platform::engine::LogCapture log;
    test::BulletBattle b;
    const Entity e = b.Shoot(1, {0.5f, -3, 0}, {0.6f, 0.8f, 0});
    const auto facing = [&] { return b.World().GetComponent<platform::ecs::EntityTransform>(e).Rotation; };
    // Works the facing out afresh from the current direction, so a rotation wrongly kept from an
    // earlier frame shows as a difference once the way changes.
    const auto worked = [&] {
        return app::MathHelper::RotateQuaternion(platform::engine::quaternion::identity(),
                                                 -app::MathHelper::Forward2Angle(b.Props(e).RunningDirection));
    };
    // Straight, then turned a little each frame, then a quarter turn at once, then straight again.
    const float3 ways[] = {{0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}, {0.6f, 0.8f, 0}, {0.61f, 0.79f, 0},
                           {0.62f, 0.78f, 0}, {-0.8f, 0.6f, 0}, {-0.8f, 0.6f, 0}, {-0.8f, 0.6f, 0}};
    // The slight turns are under one degree each, so they catch a facing that is refreshed only on
    // large changes; the repeated entries exercise the straight flight in between.
    for (const float3 way : ways) {
        b.Props(e).D1 = way;
        b.Frames(1);
        const platform::engine::quaternion shown = facing(), expect = worked();
        EXPECT_EQ(shown, expect);
        // -0.0 and 0.0 compare equal as floats, so the sign of z needs its own check.
        EXPECT_EQ(std::signbit(shown.z), std::signbit(expect.z));
    }
    EXPECT_LT(b.Props(e).RunningDirection.x, 0);  // the quarter turn was flown
}

}  // namespace
