/*
 * Checks where CreatureHelper puts spawned creatures: how many a formation holds, which random
 * point of a shape is taken, and how a point outside the map is brought back in. The random tests
 * copy the RandomSeed before the call and replay the draws on the copy, which fixes both the
 * number of draws and their order. That order is part of the contract, since a draw more or less
 * would shift whatever the same generator produces next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Utility/RandomSeed.h"
#include "battle/rules/CreatureHelper.h"
#include "platform/engine/EngineLog.h"

using namespace battle;
using app::ESpawnShape;
using platform::engine::float2;
using platform::engine::float3;

namespace {

// NaN fails every ordered comparison, so a test such as Interval <= 0 does not catch it; the cases
// below need it refused all the same.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Interval is an angle in degrees for an ellipse and a distance along the side for the other
// shapes. A Count of 0 means the formation is refused.
struct CountCase {
    ESpawnShape Shape;
    float Interval, Width, Height;
    int32_t Count;
};

// An ellipse holds 360 / Interval members rounded down: 45 gives 8, and 50 gives 7.2, so 7. The
// rectangle holds (4 + 2) x 2 = 12, Horiz the two sides of height 2, so 4, and Vert the two of
// width 4, so 8. The upper limit lies between the accepted 720 and the refused 1200.
TEST(CreatureHelperPlacementTest, FormationCountsAndRefusedFormations) {
    for (const CountCase& c : {
             CountCase{ESpawnShape::Ellipse, 45, 3, 3, 8},
             CountCase{ESpawnShape::Ellipse, 50, 3, 3, 7},
             CountCase{ESpawnShape::Rectangle, 1, 4, 2, 12},
             CountCase{ESpawnShape::Horiz, 1, 4, 2, 4},
             CountCase{ESpawnShape::Vert, 1, 4, 2, 8},
             CountCase{static_cast<ESpawnShape>(9), 1, 4, 2, 0},
             CountCase{ESpawnShape::Ellipse, 0, 3, 3, 0},
             CountCase{ESpawnShape::Ellipse, -1, 3, 3, 0},
             CountCase{ESpawnShape::Ellipse, kNaN, 3, 3, 0},
             CountCase{ESpawnShape::Ellipse, kInf, 3, 3, 0},
             CountCase{ESpawnShape::Ellipse, 0.0001f, 3, 3, 0},   // millions of members
             CountCase{ESpawnShape::Ellipse, 0.3f, 3, 3, 0},      // 1200 members
             CountCase{ESpawnShape::Ellipse, 0.5f, 3, 3, 720},
             CountCase{ESpawnShape::Rectangle, 1, kInf, 2, 0},
             CountCase{ESpawnShape::Rectangle, 1, 4, kNaN, 0},
             CountCase{ESpawnShape::Rectangle, 1e-30f, 4, 2, 0},  // below one float step
         })
        EXPECT_EQ(CreatureHelper::GetFormationMonsterCount(c.Shape, c.Interval, c.Width, c.Height), c.Count)
            << static_cast<int>(c.Shape) << " " << c.Interval << " " << c.Width << " " << c.Height;
}

// A side of 4 at interval 1 has 5 points and a side of 2 has 3, so the pairs give 10 and 6,
// together 16. That is above the formation count of 12 for the same rectangle, because each corner
// belongs to two sides.
TEST(CreatureHelperPlacementTest, FormationLoopsIncludeBothEndsOfASide) {
    EXPECT_EQ(CreatureHelper::CountOvalPositions(45), 8);
    EXPECT_EQ(CreatureHelper::CountRectPositions(1, 4, 2, {0, 0}, true, true), 16);
    EXPECT_EQ(CreatureHelper::CountRectPositions(1, 4, 2, {0, 0}, false, true), 6);
    EXPECT_EQ(CreatureHelper::CountRectPositions(1, 4, 2, {0, 0}, true, false), 10);
}

TEST(CreatureHelperPlacementTest, ShapePointsTakeTheirDrawsInOrder) {
    const float3 start{10, 20, 0.5f};
    struct Case {
        ESpawnShape Shape;
        int Draws;
    };
    for (const Case& c : {Case{ESpawnShape::Ellipse, 4}, Case{ESpawnShape::Horiz, 5}, Case{ESpawnShape::Vert, 5},
                          Case{ESpawnShape::Rectangle, 6}}) {
        app::RandomSeed r = app::RandomSeed::FromIndex(3);
        app::RandomSeed ref = r;
        const float3 p = CreatureHelper::GetRandomShapePosition(0, 0, c.Shape, start, r, 8, 6, 1);
        // Equal states afterwards show that the call took exactly this many draws.
        for (int i = 0; i < c.Draws; ++i) ref.Step();
        EXPECT_EQ(r.Value, ref.Value) << static_cast<int>(c.Shape);
        EXPECT_FLOAT_EQ(p.z, 0.5f);
        // An ellipse's semi-axes are the width and height themselves; the sides lie half of them out.
        const float reach = c.Shape == ESpawnShape::Ellipse ? 1.0f : 0.5f;
        EXPECT_LE(std::fabs(p.x - start.x), 8 * reach + 0.5f);
        EXPECT_LE(std::fabs(p.y - start.y), 6 * reach + 0.5f);
    }
    // Horiz: the first draw picks the side, the second the height, the last three the jitter.
    app::RandomSeed r = app::RandomSeed::FromIndex(9);
    app::RandomSeed ref = r;
    // Declarators in one declaration are evaluated left to right, so these are draws one to four.
    // Calls written as function arguments would have no such order.
    const float u1 = ref.NextFloat(), u2 = ref.NextFloat(), j1 = ref.NextFloat(), j2 = ref.NextFloat();
    const float3 p = CreatureHelper::RandomHorizPosition(r, start, 8, 6, 2, 0, 0);
    EXPECT_FLOAT_EQ(p.x, start.x + (u1 < 0.5f ? -4.0f : 4.0f) + (-1 + 2 * j1));
    EXPECT_FLOAT_EQ(p.y, start.y + (-3 + 6 * u2) + (-1 + 2 * j2));
}

// A bounded width of 2 centres x on 0, so it lies within 8 / 2 = 4 of it, while the unbounded y is
// still measured from the start: 40 - 3 = 37 at the lowest.
TEST(CreatureHelperPlacementTest, BoundedMapsCentreTheShapeAndKeepItsDistanceFromTheStart) {
    app::RandomSeed r = app::RandomSeed::FromIndex(5);
    const float3 onBoundedWidth = CreatureHelper::RandomVertPosition(r, {30, 40, 0}, 8, 6, 0, 2, 0);
    EXPECT_LE(std::fabs(onBoundedWidth.x), 4.0f);
    EXPECT_GE(onBoundedWidth.y, 36.0f);
    // With both limits a point that falls near the start is pulled limit nearer to the centre.
    int pulled = 0;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        app::RandomSeed s = app::RandomSeed::FromIndex(seed);
        const float3 start{3, 4, 0};  // limit (6 + 6) / 4 = 3: a pulled point lands at (1.2, 1.6)
        const float3 p = CreatureHelper::GetRandomShapePosition(2, 2, ESpawnShape::Ellipse, start, s, 6, 6, 0);
        const float d = std::sqrt((p.x - 3) * (p.x - 3) + (p.y - 4) * (p.y - 4));
        // A pulled point lies exactly on the limit of 3, so rounding may put it a hair below; the
        // 1e-4 allows for that.
        if (d < 3 - 1e-4f) {
            ADD_FAILURE() << "too close " << seed;
        } else if (std::fabs(p.x - 1.2f) < 1e-5f && std::fabs(p.y - 1.6f) < 1e-5f) {
            ++pulled;
        }
    }
    // Without this the loop could pass with no seed ever reaching the pull.
    EXPECT_GT(pulled, 0);
    platform::engine::LogCapture log;
    app::RandomSeed s = app::RandomSeed::FromIndex(1);
    const float3 start{1, 2, 3};
    const float3 p = CreatureHelper::GetRandomShapePosition(0, 0, static_cast<ESpawnShape>(7), start, s, 1, 1, 1);
    EXPECT_EQ(p, start);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "刷怪失败, 获取出生点，不支持的Shape类型:7"));
}

// A point inside the limits comes back unchanged and takes no draw. Outside, x -12 becomes -10 + 2
// = -8 and y 7 becomes 5 - 2 = 3, and a jitter of up to 1 then still leaves both within the map.
TEST(CreatureHelperPlacementTest, ResetPositionByMapAllowMovesTwoInsideAndJitters) {
    const float2 allowX{-10, 10}, allowY{-5, 5};
    app::RandomSeed r = app::RandomSeed::FromIndex(2);
    const app::RandomSeed before = r;
    EXPECT_EQ(CreatureHelper::ResetPositionByMapAllow(r, {1, 2, 3}, allowX, allowY), (float3{1, 2, 3}));
    EXPECT_EQ(r.Value, before.Value);
    app::RandomSeed ref = r;
    const float u1 = ref.NextFloat(), u2 = ref.NextFloat();
    // A third draw is taken although z keeps its value, so the copy has to step past it.
    ref.Step();
    const float3 p = CreatureHelper::ResetPositionByMapAllow(r, {-12, 7, 3}, allowX, allowY);
    EXPECT_FLOAT_EQ(p.x, -8 + (2 * u1 - 1));
    EXPECT_FLOAT_EQ(p.y, 3 + (2 * u2 - 1));
    EXPECT_FLOAT_EQ(p.z, 3);
    EXPECT_EQ(r.Value, ref.Value);
}

// With the usual u x tiling + offset, tiling -1 and offset 1 turn u into 1 - u: 0.25 reads the
// texture at 0.75. The second call must overwrite both outputs left by the first.
TEST(CreatureHelperPlacementTest, LookingLeftMirrorsTheSprite) {
    float2 offset, tiling;
    CreatureHelper::GetMaterialOffsetTiling(true, offset, tiling);
    EXPECT_EQ(offset, (float2{1, 0}));
    EXPECT_EQ(tiling, (float2{-1, 1}));
    CreatureHelper::GetMaterialOffsetTiling(false, offset, tiling);
    EXPECT_EQ(offset, (float2{0, 0}));
    EXPECT_EQ(tiling, (float2{1, 1}));
}

}  // namespace
