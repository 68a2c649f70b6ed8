// Walks along drawn segments: their order, the erased lines, the jumps to each start, waiting
// for a running dash or a freeze, death mid-walk and the walks that end at once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/battle/Creature/DashBattle.h"
#include "tests/battle/OneWall.h"

using namespace battle;
using battle::test::DashBattle;
using platform::engine::float3;

namespace {

// A NaN component fails here too, because its difference from anything is not within eps. The
// tolerance absorbs the rounding that builds up over the steps.
void ExpectNear(float3 a, float3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Keeps the queue's order, so a comparison checks the order in which lines were erased as well as
// which ones were.
std::vector<uint32_t> Uids(const std::vector<EffectDestroyBuffer>& list) {
    std::vector<uint32_t> out;
    for (const auto& e : list) out.push_back(e.Uid);
    return out;
}

// Speed 8 and segments of 1: four frames a segment at 1/32 s.
DashFollowLineTag Walk(int32_t effectId = 0, int32_t shadows = 0) { return {8, 6, shadows, effectId}; }

}  // namespace

TEST(DashFollowLine, JoinedSegmentsRunInDrawingOrderEachErasingItsLine) {
    DashBattle b;
    b.Line({0, 0, 0}, {1, 0, 0}, 11);
    b.Line({1, 0, 0}, {1, 1, 0}, 12);
    b.Line({1, 1, 0}, {0, 1, 0}, 13);
    b.Walk(Walk(5));
    // Frame counts from the start of the walk and Erased is the whole list up to then, not what
    // the last frames added.
    struct Expect {
        int Frame;  // frames run
        float3 Pos;
        std::vector<uint32_t> Erased;
        bool Walking;
    };
    // A segment starts and makes its first step in one frame; the next starts in the frame after.
    // Once the last one has started the walk has nothing left: its tag goes off in the next frame,
    // while that segment runs to its end.
    const std::vector<Expect> timeline{{1, {0.25f, 0, 0}, {11}, true},      {4, {1, 0, 0}, {11}, true},
                                       {5, {1, 0.25f, 0}, {11, 12}, true},  {8, {1, 1, 0}, {11, 12}, true},
                                       {9, {0.75f, 1, 0}, {11, 12, 13}, true}, {10, {0.5f, 1, 0}, {11, 12, 13}, false},
                                       {12, {0, 1, 0}, {11, 12, 13}, false}};
    int ran = 0;
    for (const Expect& e : timeline) {
        // Frame is a running total, so the difference is run: 1, 3, 1, 3, 1, 1 and 2 frames,
        // twelve in total for three segments of four.
        b.Frames(e.Frame - ran);
        ran = e.Frame;
        ExpectNear(b.Pos(), e.Pos);
        EXPECT_EQ(Uids(b.Erased()), e.Erased) << e.Frame;
        EXPECT_EQ(b.World().IsComponentEnabled<DashFollowLineTag>(b.Dasher), e.Walking) << e.Frame;
    }
    EXPECT_FALSE(b.Dashing());
    EXPECT_EQ(b.World().GetBuffer<CreatureDrawLineData>(b.Dasher).Length(), 0);
    // Each segment's dash effect is made and removed; no skill is queued, no obstacle reported.
    const auto effects = b.Effects();
    ASSERT_EQ(effects.size(), 3u);
    std::vector<uint32_t> made;
    for (const auto& fx : effects) {
        EXPECT_EQ(fx.ResourceId, 5);
        EXPECT_EQ(fx.Parent, b.Dasher);
        made.push_back(fx.Uid);
    }
    // Comparing the uids in order shows that each removal names the effect of its own segment and
    // that none is removed twice.
    EXPECT_EQ(b.ChildRemovals(), made);
    EXPECT_TRUE(b.Skills().empty());
    EXPECT_EQ(b.HitObstacle(), 0);
}

TEST(DashFollowLine, TheCreatureJumpsToEachStartAndItsPiecesStartWhereItStood) {
    DashBattle b;
    // Standing away from the first segment makes the jump visible: the old place and the segment's
    // start differ.
    b.Place({-3, 0, 0});
    b.Line({0, 0, 0}, {1, 0, 0}, 0);
    b.Line({5, 5, 0}, {6, 5, 0}, 0);
    b.Walk(Walk(0, 1));
    b.Frames(1);
    ExpectNear(b.Pos(), {0.25f, 0, 0});
    // StartPos is where the creature stood before the jump, not the segment's start at x = 0. The
    // pieces are placed from it.
    EXPECT_EQ(b.Running().StartPos, (float3{-3, 0, 0}));
    EXPECT_TRUE(b.Running().DontCheckFence);
    EXPECT_EQ(b.Running().MaxBounceCount, 0);
    // Four more frames make five: the first segment ends in the fourth, and the fifth jumps to (5,
    // 5) and steps 0.25 along the second.
    b.Frames(4);
    ExpectNear(b.Pos(), {5.25f, 5, 0});
    ExpectNear(b.Running().StartPos, {1, 0, 0});
    // The second segment takes frames 5 to 8, so after nine the creature rests at its end and the
    // tag is off.
    b.Frames(4);
    EXPECT_FALSE(b.World().IsComponentEnabled<DashFollowLineTag>(b.Dasher));
    ExpectNear(b.Pos(), {6, 5, 0});
    EXPECT_TRUE(b.Erased().empty());  // uid 0: no line to erase
}

TEST(DashFollowLine, TheWalkWaitsForARunningDash) {
    DashBattle b;
    DashStartTag d;
    d.Pos = {0, -1, 0};
    d.Speed = 8;
    d.ForceDist = 1;
    b.Dash(d);
    // The frame that takes up a plain dash does not move the creature. A walk's segment differs:
    // it starts and steps in the same frame.
    b.Frames(1);
    b.Line({3, 0, 0}, {4, 0, 0}, 21);
    b.Walk(Walk());
    // Three steps of 0.25 leave the dash one step short of its end. The walk is already requested
    // but must not jump or erase its line yet.
    b.Frames(3);
    ExpectNear(b.Pos(), {0, -0.75f, 0});
    EXPECT_TRUE(b.Erased().empty());
    b.Frames(1);  // the dash ends
    ExpectNear(b.Pos(), {0, -1, 0});
    // The walk takes its segment in the frame after the dash has ended, jumping to x = 3 and
    // stepping to 3.25 at once.
    b.Frames(1);
    ExpectNear(b.Pos(), {3.25f, 0, 0});
    EXPECT_EQ(Uids(b.Erased()), (std::vector<uint32_t>{21}));
}

TEST(DashFollowLine, DeathStopsTheWalkAndLeavesTheRestDrawn) {
    DashBattle b;
    b.Line({0, 0, 0}, {1, 0, 0}, 11);
    b.Line({1, 0, 0}, {2, 0, 0}, 12);
    b.Walk(Walk());
    b.Frames(2);
    // The tag is set between frames, after two steps of 0.25. The next frame must not step, so x
    // stays at 0.5.
    b.World().SetComponentEnabled<InDeadTag>(b.Dasher, true);
    b.Frames(3);
    EXPECT_FALSE(b.Dashing());
    EXPECT_FALSE(b.World().IsComponentEnabled<DashFollowLineTag>(b.Dasher));
    ExpectNear(b.Pos(), {0.5f, 0, 0});
    EXPECT_EQ(Uids(b.Erased()), (std::vector<uint32_t>{11}));
    auto rest = b.World().GetBuffer<CreatureDrawLineData>(b.Dasher);
    // A segment leaves the buffer when it starts, so the one under way at death is gone and the
    // second is still there with its line.
    ASSERT_EQ(rest.Length(), 1);
    EXPECT_EQ(rest[0].EffectUid, 12u);
}

TEST(DashFollowLine, AFrozenCreatureIsPlacedOnTheNextStartAndWaitsThere) {
    DashBattle b;
    b.Line({0, 0, 0}, {1, 0, 0}, 0);
    b.Line({4, 0, 0}, {5, 0, 0}, 0);
    b.Walk(Walk());
    b.Frames(4);
    // Four frames have just finished the first segment, so the freeze falls between two segments,
    // before the second has been taken.
    b.World().SetComponentEnabled<InFreezeTag>(b.Dasher, true);
    b.Frames(3);
    // The walk still takes the segment and makes the jump, but the dash it starts holds its first
    // step; without the freeze x would have passed 4.
    ExpectNear(b.Pos(), {4, 0, 0});
    EXPECT_TRUE(b.Dashing());
    b.World().SetComponentEnabled<InFreezeTag>(b.Dasher, false);
    // The held dash has its full length left: four steps of 0.25 from 4 to 5.
    b.Frames(4);
    ExpectNear(b.Pos(), {5, 0, 0});
}

TEST(DashFollowLine, WalksThatCannotRunEndAtOnce) {
    struct Case {
        DashFollowLineTag Tag;
        bool WithSegment;
        int SegmentsLeft;
    };
    // The first case has a usable speed and no segment; the others have a segment and a speed of
    // zero, below zero or NaN. The end of the walk thus has one cause per case.
    for (const Case c : {Case{Walk(), false, 0}, Case{{0, 0, 0, 0}, true, 1}, Case{{-2, 0, 0, 0}, true, 1},
                         Case{{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}, true, 1}}) {
        DashBattle b;
        // The segment starts away from the origin, so a jump made before the speed is checked
        // would show in the position below.
        if (c.WithSegment) b.Line({1, 0, 0}, {2, 0, 0}, 7);
        b.Walk(c.Tag);
        b.Frames(1);
        EXPECT_FALSE(b.World().IsComponentEnabled<DashFollowLineTag>(b.Dasher));
        EXPECT_FALSE(b.Dashing());
        // A refused walk does not consume its segment, and the line stays drawn.
        EXPECT_EQ(b.World().GetBuffer<CreatureDrawLineData>(b.Dasher).Length(), c.SegmentsLeft);
        EXPECT_TRUE(b.Erased().empty());
        ExpectNear(b.Pos(), {0, 0, 0});
    }
}

TEST(DashFollowLine, ASegmentWithoutLengthEndsWhereItBegins) {
    DashBattle b;
    b.Line({2, 2, 0}, {2, 2, 0}, 0);
    // A segment without length has no direction to face, so the facing set here must come through
    // unchanged.
    const CreatureForward facing{{-1, 0, 0}, {-1, 0, 0}, true};
    b.World().GetComponent<CreatureForward>(b.Dasher) = facing;
    b.Walk(Walk(3));
    b.Frames(1);
    EXPECT_EQ(b.World().GetComponent<CreatureForward>(b.Dasher).FaceForward, facing.FaceForward);
    EXPECT_FALSE(b.Dashing());
    const float3 p = b.Pos();
    EXPECT_EQ(p, (float3{2, 2, 0}));
    const auto fx = b.Effects();
    ASSERT_EQ(fx.size(), 1u);
    // Normalising a vector of length zero would put NaN into the rotation, so the effect's
    // quaternion is checked for finite parts.
    EXPECT_TRUE(std::isfinite(fx[0].Rotation.z) && std::isfinite(fx[0].Rotation.w));
}

TEST(DashFollowLine, ObstaclesDoNotStopALineDash) {
    // A wall across the first segment, whose dash still runs its whole length.
    battle::test::OneWall wall({0.2f, 40, 1}, {0.6f, 0, 0}, PhysicsLayers::Creature);
    auto& physics = wall.Physics;
    DashBattle b;
    // The battle is given a plain pointer. The wall is declared before the battle and so is
    // destroyed after it, and the pointer is cleared at the end of the test.
    b.World().SetResource(&physics);
    b.Line({0, 0, 0}, {1, 0, 0}, 0);
    b.Walk(Walk());
    // Four frames cover the segment; the fifth shows that the creature then stays at its end.
    b.Frames(5);
    ExpectNear(b.Pos(), {1, 0, 0});
    EXPECT_EQ(b.HitObstacle(), 0);
    b.World().SetResource<platform::physics::PhysicsWorld>(nullptr);
}
