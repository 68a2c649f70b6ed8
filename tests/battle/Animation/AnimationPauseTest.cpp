/*
 * Puts one effect for each of five animations (follow, move, rotate, scale, stretch) and one
 * trailing entity through ten paused frames, then one running frame. The poses recorded before the
 * pause serve twice: they must be unchanged after the paused frames and changed after the running
 * one. The second check gives the first its worth, since an animation that does not work at all
 * would also stand still.
 */
#include <gtest/gtest.h>

#include <vector>

#include "battle/Animation/AnimationScaleComponent.h"
#include "battle/Animation/AnimationStretchComponent.h"
#include "battle/Animation/AnimationTailComponent.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Animation/AnimationBattle.h"

using namespace battle;
using battle::test::AnimationBattle;
using platform::ecs::Entity;
using platform::ecs::EntityTransform;

namespace {

TEST(AnimationPauseTest, EveryAnimationFreezesWhilePaused) {
    platform::engine::LogCapture log;
    AnimationBattle b;
    const Entity target = b.MakeTarget({5, 5, 0});
    std::vector<EffectCreateBuffer> requests(5, AnimationBattle::At({1, 0, 0}));
    requests[0].FollowData = {true, target, 2};
    requests[1].MoveData = {true, 2, {1, 0, 0}, 0.1f};
    requests[2].RotateData = {true, 90, {}, 1, false, 1, Entity::Null()};
    requests[3].ScaleAni = {true, 2, 0.1f};
    requests[4].StretchData = {true, target, {}, {0, 0, 0}, 0.1f, 0, 1};
    std::vector<Entity> effects;
    for (const EffectCreateBuffer& r : requests) effects.push_back(b.MakeIdle(r));
    const Entity tailed = b.MakeTarget({0, 0, 0});
    // The interval of 0.001 s is shorter than one frame, so even a single update during the pause
    // would show up as a piece request.
    b.World().AddComponent(tailed, AnimationTailComponent{AnimationBattle::Looping, 0, 2, 0.001f, 0, 1, {}, 1, Entity::Null()});
    std::vector<EntityTransform> before;
    for (Entity e : effects) before.push_back(b.Pose(e));

    b.Global().SetInPause(true);
    for (int32_t i = 0; i < 10; ++i) {
        b.Frames(1);
        EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 0);
    }
    for (size_t i = 0; i < effects.size(); ++i) {
        ASSERT_TRUE(b.World().Exists(effects[i])) << i;
        EXPECT_EQ(b.Pose(effects[i]).Position, before[i].Position) << i;
        EXPECT_EQ(b.Pose(effects[i]).Rotation, before[i].Rotation) << i;
        EXPECT_EQ(b.Pose(effects[i]).Scale, before[i].Scale) << i;
    }
    // The timers must hold as well: time counted during the pause would make an animation jump on
    // resuming, although no pose had moved.
    EXPECT_EQ(b.World().GetComponent<AnimationScaleComponent>(effects[3]).Timer, 0);
    EXPECT_EQ(b.World().GetComponent<AnimationStretchComponent>(effects[4]).CurTime, 0);
    EXPECT_EQ(b.World().GetComponent<AnimationTailComponent>(tailed).TailCreateTimer, 0);

    b.Global().SetInPause(false);
    b.Frames(1);
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 1);
    for (size_t i = 0; i < effects.size(); ++i) {
        const EntityTransform& now = b.Pose(effects[i]);
        // One changed part is enough, because the animations act on different parts of the pose.
        EXPECT_TRUE(now.Position != before[i].Position || now.Rotation != before[i].Rotation || now.Scale != before[i].Scale)
            << i;
    }
}

}  // namespace
