/*
 * Runs the same mixed battle without worker threads and with three, then demands identical
 * results. RunBattle is free of random input, so a difference can only come from how the work is
 * split or in which order its results are applied. The snapshots keep plain copies, because each
 * battle is gone when its run returns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/Animation/AnimationStretchComponent.h"
#include "battle/Animation/AnimationTailComponent.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Animation/AnimationBattle.h"

using namespace battle;
using battle::test::AnimationBattle;
using battle::test::TurnZ;
using platform::ecs::Entity;

namespace {

struct Snapshot {
    std::vector<platform::ecs::EntityTransform> Poses;
    std::vector<float> Lengths;
    int32_t Effects = 0;
};

// Followers (some of whose targets die), movers, orbits, growths, beams and trails, run for a
// while; returns every animated pose in query order.
Snapshot RunBattle(int32_t workers) {
    AnimationBattle b;
    b.World().SetWorkerCount(workers);
    std::vector<Entity> targets;
    for (int32_t i = 0; i < 40; ++i) targets.push_back(b.MakeTarget({static_cast<float>(i), 3, 0}, TurnZ(i * 7.0f)));
    // The set-up frame runs paused, so no animation advances until everything is in place.
    b.Global().SetInPause(true);
    for (int32_t i = 0; i < 600; ++i) {
        const float f = static_cast<float>(i);
        EffectCreateBuffer r = AnimationBattle::At({f * 0.1f, -f * 0.05f, 0});
        // Gives 120 requests of each kind. Followers and beams use eight targets each, at indices
        // such as 0, 5, 10 and 4, 9, 14.
        switch (i % 5) {
            case 0: r.FollowData = {true, targets[static_cast<size_t>(i % 40)], 1 + f * 0.01f}; break;
            case 1: r.MoveData = {true, 2, {0.3f, 1, 0}, (i % 3) * 0.1f}; break;
            case 2: r.RotateData = {true, f, {}, 0.5f, false, 1, Entity::Null()}; break;
            case 3: r.ScaleAni = {true, 2, 0.3f}; break;
            case 4: r.StretchData = {true, targets[static_cast<size_t>(i % 40)], {5, 5, 0}, {0, 0, 0}, 0.2f, 0, 1}; break;
        }
        b.QueueEffect(r);
    }
    for (int32_t i = 0; i < 20; ++i) {
        const Entity tailed = b.MakeTarget({static_cast<float>(i), 0, 0});
        b.World().AddComponent(tailed, AnimationTailComponent{AnimationBattle::Looping, 0, 5, 0.05f, 0, 4, {0, 0, 0}, 1,
                                                              Entity::Null()});
    }
    b.Frames(1);
    b.Global().SetInPause(false);
    for (int32_t frame = 0; frame < 40; ++frame) {
        if (frame == 10)
            for (size_t i = 0; i < targets.size(); i += 3) b.World().DestroyEntity(targets[i]);
        b.Frames(1);
    }
    Snapshot s;
    b.World().Query<const EffectProperties, const platform::ecs::EntityTransform>().ForEach(
        [&](const EffectProperties&, const platform::ecs::EntityTransform& t) { s.Poses.push_back(t); });
    b.World().Query<const AnimationStretchComponent>().ForEach(
        [&](const AnimationStretchComponent& c) { s.Lengths.push_back(c.AddedDist); });
    s.Effects = b.Effects();
    return s;
}

TEST(AnimationThreadsTest, SameResultsWithAndWithoutWorkers) {
    platform::engine::LogCapture log;
    const Snapshot serial = RunBattle(0);
    const Snapshot parallel = RunBattle(3);
    // Two nearly empty battles would also match, so enough effects must have survived for the
    // comparison to mean something.
    ASSERT_GT(serial.Effects, 500);
    ASSERT_EQ(serial.Poses.size(), parallel.Poses.size());
    for (size_t i = 0; i < serial.Poses.size(); ++i) {
        // Compared exactly and by index: neither rounding differences nor another query order is
        // accepted.
        EXPECT_EQ(serial.Poses[i].Position, parallel.Poses[i].Position) << i;
        EXPECT_EQ(serial.Poses[i].Rotation, parallel.Poses[i].Rotation) << i;
        EXPECT_EQ(serial.Poses[i].Scale, parallel.Poses[i].Scale) << i;
    }
    EXPECT_EQ(serial.Lengths, parallel.Lengths);
}

}  // namespace
