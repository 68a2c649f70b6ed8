// Followers chase their target's world position in the x-y plane at Speed and turn toward its world rotation by a
// fraction dt x Speed (unclamped, so a fast follower overshoots the turn). A follower whose target
// is gone is queued on EntityDestroyBuffer and loses the component; a follower on its target's
// position keeps its position. Frozen while the battle is paused.
#pragma once

#include "battle/Animation/AnimationFollowComponent.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class AnimationFollowSystem : public platform::ecs::SystemBase {
public:
    // One frame of one follower toward a target whose world matrix is given.
    static void Step(const AnimationFollowComponent& follow, platform::ecs::EntityTransform& transform,
                     const platform::engine::float4x4& targetWorld, float dt);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const AnimationFollowComponent, platform::ecs::EntityTransform> Followers_;
    platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> Worlds_;
};

}  // namespace battle
