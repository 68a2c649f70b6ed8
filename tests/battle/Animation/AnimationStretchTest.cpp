/*
 * Checks how a beam grows from its start point toward a target, frame by frame, through its added
 * length, its pose and its post matrix. Each test builds a beam from a request, runs a few frames
 * and compares the length with distance / AniTime * 0.02 s added per frame. The target is either
 * the fixed point of the request or a live entity, and the last two tests show that the distance
 * is measured anew in each growing frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battle/Animation/AnimationStretchComponent.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Animation/AnimationBattle.h"

using namespace battle;
using battle::test::AngleZ;
using battle::test::AnimationBattle;
using platform::ecs::Entity;
using platform::engine::float3;

namespace {

struct BeamBattle : AnimationBattle {
    // A null target makes the beam use targetPos; with a live one, targetPos is only the fallback.
    // The matrix is added when the built effect lacks one, because Post() reads it without
    // checking.
    Entity MakeBeam(float3 start, float3 targetPos, Entity target, float aniTime, float width = 1, float scale = 0) {
        EffectCreateBuffer r = At({0, 0, 0});
        r.Scale = scale;
        r.StretchData = {true, target, targetPos, start, aniTime, 3, width};
        const Entity e = MakeIdle(r);
        if (!World().HasComponent<platform::ecs::PostMatrix>(e)) World().AddComponent(e, platform::ecs::PostMatrix{});
        return e;
    }
    const AnimationStretchComponent& Beam(Entity e) { return World().GetComponent<AnimationStretchComponent>(e); }
    const platform::engine::float4x4& Post(Entity e) { return World().GetComponent<platform::ecs::PostMatrix>(e).Value; }
};

// The number of Lengths is also the number of frames run, so repeating the last value is what
// proves that growth has stopped.
struct GrowthCase {
    const char* Name;
    float AniTime;
    float3 Start, Target;
    std::vector<float> Lengths;  // AddedDist after each frame
    float Angle;                 // about z, +y turned toward the target
};

class StretchGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(StretchGrowthTest, GrowsTowardTheTargetThenFreezes) {
    const GrowthCase& c = GetParam();
    platform::engine::LogCapture log;
    BeamBattle b;
    const Entity e = b.MakeBeam(c.Start, c.Target, Entity::Null(), c.AniTime);
    ASSERT_FALSE(e.IsNull());
    for (size_t i = 0; i < c.Lengths.size(); ++i) {
        b.Frames(1);
        const float len = b.Beam(e).AddedDist;
        EXPECT_NEAR(len, c.Lengths[i], 1e-4f) << "frame " << i + 1;
        const float3 p = b.Pose(e).Position;
        // Start and target may coincide, and normalising a zero direction would put NaN into the
        // pose.
        EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y)) << "frame " << i + 1;
        EXPECT_NEAR(b.Post(e).c1.y, len * b.Pose(e).Scale, 1e-4f);
    }
    // An unturned beam points along +y, so a target straight along +x needs -90 degrees.
    EXPECT_NEAR(AngleZ(b.Pose(e).Rotation), c.Angle, 0.01f);
}

// Steps of 0.02 s; the end test comes before the step, so a whole AniTime / dt grows one frame more.
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchGrowthTest,
    ::testing::Values(GrowthCase{"StillTargetOvershootsByOneStep", 0.05f, {0, 0, 0}, {0, 10, 0}, {4, 8, 12, 12, 12}, 0},
                      GrowthCase{"TurnsTowardTheTarget", 0.05f, {1, 1, 0}, {11, 1, 0}, {4, 8, 12, 12}, -90},
                      // Undefined in the rates: the full length at once, then frozen.
                      GrowthCase{"ZeroTimeReachesTheTargetAtOnce", 0, {0, 0, 0}, {0, 5, 0}, {5, 5, 5}, 0},
                      // No direction: no length, no NaN, the present rotation stays.
                      GrowthCase{"TargetOnTheStartAddsNothing", 0.05f, {2, 2, 0}, {2, 2, 0}, {0, 0, 0, 0}, 0}),
    [](const ::testing::TestParamInfo<GrowthCase>& i) { return std::string(i.param.Name); });

// Four frames bring the length to 12, two past the target, and the centre follows that real
// length: y = 12 / 2 = 6, not the 5 halfway to the target. The start's x of 1 must survive as the
// offset.
TEST(StretchTest, CentreSitsHalfwayAlongTheGrownLength) {
    platform::engine::LogCapture log;
    BeamBattle b;
    const Entity e = b.MakeBeam({1, 0, 0}, {1, 10, 0}, Entity::Null(), 0.05f);
    b.Frames(4);
    EXPECT_NEAR(b.Pose(e).Position.x, 1, 1e-4f);
    EXPECT_NEAR(b.Pose(e).Position.y, 6, 1e-4f);
}

TEST(StretchTest, MatrixCarriesWidthAndLengthTimesTheScale) {
    platform::engine::LogCapture log;
    BeamBattle b;
    const Entity e = b.MakeBeam({0, 0, 0}, {0, 10, 0}, Entity::Null(), 0.05f, 0.5f);
    // Set after building and before the first growth step of 4, so the matrix must hold 0.5 * 2 =
    // 1 for the width and 4 * 2 = 8 for the length.
    b.Pose(e).Scale = 2;
    b.Frames(1);
    const platform::engine::float4x4& m = b.Post(e);
    EXPECT_FLOAT_EQ(m.c0.x, 1);
    EXPECT_FLOAT_EQ(m.c1.y, 8);
    EXPECT_FLOAT_EQ(m.c2.z, 1);
    EXPECT_FLOAT_EQ(m.c3.w, 1);
    EXPECT_EQ(m.c3.x, 0);
    EXPECT_EQ(m.c0.y, 0);
}

TEST(StretchTest, MovingTargetGrowsFasterWhileFarther) {
    platform::engine::LogCapture log;
    BeamBattle b;
    const Entity target = b.MakeTarget({0, 10, 0});
    const Entity e = b.MakeBeam({0, 0, 0}, {0, 1, 0}, target, 0.05f);
    b.Frames(1);
    // The live target counts, not the request's point: 10 / 0.05 * 0.02 = 4, where the point at
    // distance 1 would give 0.4.
    EXPECT_NEAR(b.Beam(e).AddedDist, 4, 1e-4f);
    b.World().GetComponent<platform::ecs::EntityTransform>(target).Position = {0, 20, 0};
    // The matrix is written along with the transform, so both agree on the new position whichever
    // of them the beam reads.
    b.World().GetComponent<platform::ecs::WorldMatrix>(target).Value =
        platform::engine::float4x4::TRS({0, 20, 0}, {0, 0, 0, 1}, 1);
    b.Frames(1);
    // At distance 20 a step is 8, added to the 4 already grown; the earlier length is kept, not
    // recomputed.
    EXPECT_NEAR(b.Beam(e).AddedDist, 12, 1e-4f);
}

TEST(StretchTest, DestroyedTargetLeavesTheRequestsPoint) {
    platform::engine::LogCapture log;
    BeamBattle b;
    const Entity target = b.MakeTarget({0, 10, 0});
    const Entity e = b.MakeBeam({0, 0, 0}, {0, 5, 0}, target, 0.05f);
    b.Frames(1);
    EXPECT_NEAR(b.Beam(e).AddedDist, 4, 1e-4f);
    b.World().DestroyEntity(target);
    b.Frames(1);
    // The request's point is 5 away, so this step is 5 / 0.05 * 0.02 = 2 on top of the 4 grown
    // toward the entity.
    EXPECT_NEAR(b.Beam(e).AddedDist, 6, 1e-4f);
}

}  // namespace
