#include <gtest/gtest.h>

#include "battle/Animation/AnimationFollowComponent.h"
#include "battle/Animation/AnimationMoveComponent.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Animation/AnimationBattle.h"

using namespace battle;
using battle::test::AngleZ;
using battle::test::AnimationBattle;
using battle::test::TurnZ;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

struct FollowCase {
    const char* Name;
    float3 Start;
    float3 Target;
    float TargetAngle;  // degrees about z
    float Speed;
    float3 AfterOne, AfterTwo;
    float AngleAfterOne;
};

class FollowTest : public ::testing::TestWithParam<FollowCase> {};

TEST_P(FollowTest, ChasesPositionAndRotation) {
    const FollowCase& c = GetParam();
    platform::engine::LogCapture log;
    AnimationBattle b;
    // The target's depth differs from the follower's band: the chase stays in the plane.
    const Entity target = b.MakeTarget({c.Target.x, c.Target.y, 0.3f}, TurnZ(c.TargetAngle));
    EffectCreateBuffer r = AnimationBattle::At(c.Start);
    r.FollowData = {true, target, c.Speed};
    const Entity e = b.MakeIdle(r);
    ASSERT_FALSE(e.IsNull());
    const float scale = b.Pose(e).Scale;
    b.Frames(1);
    EXPECT_NEAR(b.Pose(e).Position.x, c.AfterOne.x, 1e-4f);
    EXPECT_NEAR(b.Pose(e).Position.y, c.AfterOne.y, 1e-4f);
    EXPECT_NEAR(AngleZ(b.Pose(e).Rotation), c.AngleAfterOne, 0.01f);
    EXPECT_EQ(b.Pose(e).Scale, scale);
    b.Frames(1);
    EXPECT_NEAR(b.Pose(e).Position.x, c.AfterTwo.x, 1e-4f);
    EXPECT_NEAR(b.Pose(e).Position.y, c.AfterTwo.y, 1e-4f);
}

// Steps of 0.02 s.
INSTANTIATE_TEST_SUITE_P(
    Cases, FollowTest,
    ::testing::Values(
        // One step of 0.2 passes a target 0.1 away; the next comes back to the start.
        FollowCase{"PassesAStillTargetAndTurnsBack", {0, 0, 0}, {0.1f, 0, 0}, 0, 10, {0.2f, 0, 0}, {0, 0, 0}, 0},
        // Fraction 0.2 of a quarter turn.
        FollowCase{"TurnsPartOfTheWay", {0, 100, 0}, {0, 0, 0}, 90, 10, {0, 99.8f, 0}, {0, 99.6f, 0}, 18},
        // Fraction 2: twice the target's turn. On the target there is no direction: it stays.
        FollowCase{"FastTurnOvershootsAndOnTheTargetItStays", {1, 1, 0}, {1, 1, 0}, 10, 100, {1, 1, 0}, {1, 1, 0}, 20}),
    [](const ::testing::TestParamInfo<FollowCase>& i) { return std::string(i.param.Name); });

TEST(FollowTest, EndsOneFrameAfterItsTargetWithoutMoving) {
    platform::engine::LogCapture log;
    AnimationBattle b(0.02, true);
    const Entity target = b.MakeTarget({5, 0, 0});
    EffectCreateBuffer r = AnimationBattle::At({0, 0, 0});
    r.FollowData = {true, target, 1};
    const Entity e = b.MakeIdle(r);
    b.World().DestroyEntity(target);  // as if at the end of frame N
    b.Frames(1);                       // N + 1
    ASSERT_EQ(b.Probe->Seen.size(), 1u);
    EXPECT_EQ(b.Probe->Seen[0], e);
    EXPECT_FALSE(b.World().Exists(e));
}

struct MoveCase {
    const char* Name;
    float3 Forward;
    float Speed;
    float TotalTime;
    int32_t Frames;
    float3 Expected;  // after Frames
    bool AliveAfter;
};

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTest, MovesAndEnds) {
    const MoveCase& c = GetParam();
    platform::engine::LogCapture log;
    AnimationBattle b;
    EffectCreateBuffer r = AnimationBattle::At({0, 0, 0.5f}, TurnZ(30));
    r.MoveData = {true, c.Speed, c.Forward, c.TotalTime};
    const Entity e = b.MakeIdle(r);
    b.Frames(c.Frames);
    EXPECT_EQ(b.World().Exists(e), c.AliveAfter);
    if (!c.AliveAfter) return;
    EXPECT_NEAR(b.Pose(e).Position.x, c.Expected.x, 1e-4f);
    EXPECT_NEAR(b.Pose(e).Position.y, c.Expected.y, 1e-4f);
    EXPECT_NEAR(AngleZ(b.Pose(e).Rotation), 30, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveTest,
    ::testing::Values(MoveCase{"ForwardLengthMultipliesSpeed", {0, 2, 0}, 3, 0, 50, {0, 6, 0.5f}, true},
                      MoveCase{"NoTimeLimitGoesOn", {1, 0, 0}, 3, -1, 100, {6, 0, 0.5f}, true},
                      // 0.02, 0.04, 0.06 reached in three frames; gone in the fourth.
                      MoveCase{"TimedMoverMovesThreeFrames", {1, 0, 0}, 10, 0.05f, 3, {0.6f, 0, 0.5f}, true},
                      MoveCase{"TimedMoverEndsInTheFourth", {1, 0, 0}, 10, 0.05f, 4, {}, false}),
    [](const ::testing::TestParamInfo<MoveCase>& i) { return std::string(i.param.Name); });

TEST(MoveTest, TheEndingFrameDoesNotMove) {
    platform::engine::LogCapture log;
    AnimationBattle b(0.02, true);
    EffectCreateBuffer r = AnimationBattle::At({0, 0, 0});
    r.MoveData = {true, 10, {1, 0, 0}, 0.05f};
    const Entity e = b.MakeIdle(r);
    b.Frames(3);
    EXPECT_TRUE(b.Probe->Seen.empty());
    const float x = b.Pose(e).Position.x;
    // The ending frame's queue is seen before the end-of-frame destruction: the position it leaves
    // is the one of the third frame.
    b.Frames(1);
    ASSERT_EQ(b.Probe->Seen.size(), 1u);
    EXPECT_EQ(b.Probe->Seen[0], e);
    EXPECT_NEAR(x, 0.6f, 1e-4f);
}

}  // namespace
