/*
 * Tests two effect animations, one that circles a centre and one that grows the scale. Each effect
 * is built while the battle is paused, so the first frame a test runs is the first animation step,
 * and values can be set by hand before it. An effect with a parent is animated in its XLocal pose,
 * one without in its EntityTransform, and the tests read whichever applies. Steps are 0.02 s, and
 * the expected numbers are worked out from that.
 */
#include <gtest/gtest.h>

#include "battle/Animation/AnimationRotateComponent.h"
#include "battle/Animation/AnimationScaleComponent.h"
#include "battle/Common/XLocal.h"
#include "battle/Creature/CreatureProperties.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Transform.h"
#include "tests/battle/Animation/AnimationBattle.h"

using namespace battle;
using battle::test::AnimationBattle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

struct OrbitCase {
    const char* Name;
    // Degrees per second; positive turns counter-clockwise.
    float Speed;
    float Radius;
    bool Bound;      // under a parent: the orbit runs in XLocal
    float3 Expected;  // after one second of 0.02 s frames
    float3 Up;
};

class OrbitTest : public ::testing::TestWithParam<OrbitCase> {};

TEST_P(OrbitTest, CirclesTheCentreBehindItsUpAxis) {
    const OrbitCase& c = GetParam();
    platform::engine::LogCapture log;
    AnimationBattle b;
    EffectCreateBuffer r = AnimationBattle::At({0, 1, 0});
    r.UnderCreature = true;
    if (c.Bound) {
        // The parent stands at x 10 while the expected places are the same as without one, so an
        // orbit run in world space would fail by a wide margin.
        r.Parent = b.MakeTarget({10, 0, 0});
        r.ParentLocalZ = 0.2f;
    }
    // The expected places lie on a circle round the origin, so the point (7, 7, 7) passed here
    // must have no influence on the path.
    r.RotateData = {true, c.Speed, {7, 7, 7}, c.Radius, false, 1, Entity::Null()};
    const Entity e = b.MakeIdle(r);
    ASSERT_FALSE(e.IsNull());
    ASSERT_EQ(b.World().HasComponent<XLocal>(e), c.Bound);
    // 50 frames of 0.02 s are one second, a quarter turn at 90 degrees per second: from (0, 1) to
    // (-1, 0).
    b.Frames(50);
    float3 p;
    platform::engine::quaternion q;
    if (c.Bound) {
        p = b.World().GetComponent<XLocal>(e).Position;
        q = b.World().GetComponent<XLocal>(e).Rotation;
    } else {
        p = b.Pose(e).Position;
        q = b.Pose(e).Rotation;
    }
    EXPECT_NEAR(p.x, c.Expected.x, 1e-3f);
    EXPECT_NEAR(p.y, c.Expected.y, 1e-3f);
    EXPECT_FLOAT_EQ(p.z, 0.2f);
    // The up axis points from the centre to the entity, so at (-1, 0) it is (-1, 0) too. With
    // radius 0 the place stays at (0, 1) and only this axis turns.
    const float3 up = platform::engine::Rotate(q, {0, 1, 0});
    EXPECT_NEAR(up.x, c.Up.x, 1e-3f);
    EXPECT_NEAR(up.y, c.Up.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrbitTest,
    ::testing::Values(OrbitCase{"QuarterTurnCounterClockwise", 90, 1, false, {-1, 0, 0}, {-1, 0, 0}},
                      OrbitCase{"NegativeSpeedClockwise", -90, 1, false, {1, 0, 0}, {1, 0, 0}},
                      OrbitCase{"ZeroRadiusSpinsInPlace", 90, 0, false, {0, 1, 0}, {-1, 0, 0}},
                      OrbitCase{"BoundEntityOrbitsInItsLocalPose", 90, 1, true, {-1, 0, 0}, {-1, 0, 0}}),
    [](const ::testing::TestParamInfo<OrbitCase>& i) { return std::string(i.param.Name); });

// The expected scale is SourceScale * (1 + AtkRangeFactor), not below 0: 2 * 1.5 = 3, while 2 *
// -0.5 = -1 becomes 0.
struct AtkRangeCase {
    const char* Name;
    float AtkRangeFactor;
    float SourceScale;
    bool MasterDestroyed;
    float Expected;
};

class OrbitAtkRangeTest : public ::testing::TestWithParam<AtkRangeCase> {};

TEST_P(OrbitAtkRangeTest, ScaleFollowsTheMastersAttackRange) {
    const AtkRangeCase& c = GetParam();
    platform::engine::LogCapture log;
    AnimationBattle b;
    const Entity master = b.MakeTarget({0, 0, 0});
    CreatureProperties props;
    props.Props.AtkRangeFactor = c.AtkRangeFactor;
    b.World().AddComponent(master, props);
    EffectCreateBuffer r = AnimationBattle::At({0, 1, 0});
    r.RotateData = {true, 90, {}, 1, true, c.SourceScale, master};
    const Entity e = b.MakeIdle(r);
    // One frame with the master alive, so that a scale of 1 * 1.5 has been stored before he may be
    // destroyed.
    b.Frames(1);
    if (c.MasterDestroyed) b.World().DestroyEntity(master);
    const float3 before = b.Pose(e).Position;
    b.Frames(2);
    EXPECT_FLOAT_EQ(b.Pose(e).Scale, c.Expected);
    // Guards against an orbit that stops along with the scale updates when the master is gone.
    EXPECT_NE(b.Pose(e).Position.x, before.x);  // the orbit goes on
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrbitAtkRangeTest,
    ::testing::Values(AtkRangeCase{"Widened", 0.5f, 2, false, 3},
                      AtkRangeCase{"BelowMinusOneGivesZero", -1.5f, 2, false, 0},
                      // 1.5 from the first frame, kept after the master is gone.
                      AtkRangeCase{"MasterGoneKeepsTheLastScale", 0.5f, 1, true, 1.5f}),
    [](const ::testing::TestParamInfo<AtkRangeCase>& i) { return std::string(i.param.Name); });

struct GrowCase {
    const char* Name;
    float MaxTime;
    float ScaleMultiple;
    bool Bound;
    std::vector<float> Scales;  // after each frame
    int32_t RemovedAfter;       // frames after which the component is gone
};

class GrowTest : public ::testing::TestWithParam<GrowCase> {};

// The scale grows by OriginScale * ScaleMultiple * step / MaxTime each frame: 2 * 0.02 / 0.05 =
// 0.8. At 0.04 s the time is not up, so a third step goes to 2.4, beyond the end value of 2. The
// fourth frame finds the time used up and only removes the component, leaving 2.4.
TEST_P(GrowTest, GrowsLinearlyThenStops) {
    const GrowCase& c = GetParam();
    platform::engine::LogCapture log;
    AnimationBattle b;
    EffectCreateBuffer r = AnimationBattle::At({0, 0, 0});
    if (c.Bound) r.Parent = b.MakeTarget({1, 1, 0});
    r.ScaleAni = {true, c.ScaleMultiple, c.MaxTime};
    const Entity e = b.MakeIdle(r);
    ASSERT_FALSE(e.IsNull());
    // Looks the component up at each call, so no reference is held over a frame that may remove
    // components from the entity.
    auto scaleOf = [&]() -> float& { return c.Bound ? b.World().GetComponent<XLocal>(e).Scale : b.Pose(e).Scale; };
    b.World().GetComponent<AnimationScaleComponent>(e).OriginScale = 2;
    // In the cases that never grow, reading 0.25 again proves that nothing was written.
    scaleOf() = 0.25f;  // what the entity shows before the growth
    for (size_t i = 0; i < c.Scales.size(); ++i) {
        b.Frames(1);
        EXPECT_NEAR(scaleOf(), c.Scales[i], 1e-5f) << "frame " << i + 1;
        // With RemovedAfter 4 the component is expected after frames 1 to 3 and gone from frame 4
        // on.
        EXPECT_EQ(b.World().HasComponent<AnimationScaleComponent>(e), static_cast<int32_t>(i + 1) < c.RemovedAfter)
            << "frame " << i + 1;
    }
}

// A time that is zero, negative or not a number removes the component in the first frame without
// touching the scale. With 0.04 s the time is met exactly after two steps, so there is no
// overshoot and the third frame ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrowTest,
    ::testing::Values(GrowCase{"OvershootsByOneStepAndKeepsIt", 0.05f, 1, false, {0.8f, 1.6f, 2.4f, 2.4f, 2.4f}, 4},
                      GrowCase{"BoundEntityGrowsInItsLocalPose", 0.05f, 1, true, {0.8f, 1.6f, 2.4f, 2.4f}, 4},
                      GrowCase{"MultipleScalesTheEnd", 0.04f, 0.5f, false, {0.5f, 1, 1}, 3},
                      GrowCase{"ZeroTimeNeverChangesTheScale", 0, 1, false, {0.25f, 0.25f}, 1},
                      GrowCase{"NegativeTimeNeverChangesTheScale", -1, 1, false, {0.25f}, 1},
                      GrowCase{"NaNTimeNeverChangesTheScale", std::nanf(""), 1, false, {0.25f}, 1}),
    [](const ::testing::TestParamInfo<GrowCase>& i) { return std::string(i.param.Name); });

}  // namespace
