// Trails: every TailInterval seconds a tailed entity asks the effect factory for one more piece at
// StartPos that follows it at FollowSpeed (at most one piece per frame, the time beyond the
// interval dropped); once TailTotalCount pieces are out the next update disables the component for
// good. Main thread; frozen while the battle is paused.
#pragma once

#include "battle/Animation/AnimationTailComponent.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class AnimationTailSystem : public platform::ecs::SystemBase {
public:
    // The request for the next piece of the trail behind `tailed`.
    static EffectCreateBuffer PieceRequest(const AnimationTailComponent& tail, platform::ecs::Entity tailed,
                                           const platform::ecs::EntityTransform& transform);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<AnimationTailComponent, const platform::ecs::EntityTransform> Tailed_;
};

}  // namespace battle
