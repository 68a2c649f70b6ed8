// Movers drift along Forward x Speed; one with a TotalTime above 0 moves until CurTime has reached
// it and is queued on EntityDestroyBuffer in the following frame, without moving. Frozen while the
// battle is paused.
#pragma once

#include "battle/Animation/AnimationMoveComponent.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class AnimationMoveSystem : public platform::ecs::SystemBase {
public:
    enum class StepResult { Moving, Finished };
    static StepResult Step(AnimationMoveComponent& move, platform::ecs::EntityTransform& transform, float dt);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<AnimationMoveComponent, platform::ecs::EntityTransform> Movers_;
};

}  // namespace battle
