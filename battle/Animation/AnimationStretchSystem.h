// Beams: while CurTime has not passed AniTime the strip grows from StartPos toward its target (the
// target entity's world position while it has one, else TargetPos) at the rate that covers the
// present distance in AniTime; its centre sits halfway along the grown length, it turns toward the
// target about z, and its PostMatrix stretches it to Width x AddedDist (times the entity's scale).
// Then it freezes. An AniTime of 0 reaches the full length in its one growing frame; a target on
// StartPos keeps the beam's present direction and adds no length. Frozen while paused.
#pragma once

#include "battle/Animation/AnimationStretchComponent.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class AnimationStretchSystem : public platform::ecs::SystemBase {
public:
    static void Step(AnimationStretchComponent& beam, platform::ecs::EntityTransform& transform,
                     platform::ecs::PostMatrix& post, platform::engine::float3 target, float dt);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<AnimationStretchComponent, platform::ecs::EntityTransform, platform::ecs::PostMatrix>
        Beams_;
    platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> Worlds_;
};

}  // namespace battle
