// Orbits: each frame the entity turns by Speed x dt degrees about its own z axis and circles the
// point Radius behind it along its up axis, at depth LocalZ. With UseAtkRange its scale follows the
// master creature's attack range while that creature lives. Bound entities move in their XLocal,
// free ones in their EntityTransform. Main thread; frozen while the battle is paused.
#pragma once

#include "battle/Animation/AnimationRotateComponent.h"
#include "battle/Common/XLocal.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class AnimationRotateSystem : public platform::ecs::SystemBase {
public:
    // One frame of one orbit on a pose (position, rotation, scale).
    template <class Pose>
    static void Step(const AnimationRotateComponent& orbit, Pose& pose, float dt, const RuleLookups& l);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const AnimationRotateComponent, XLocal> Bound_;
    platform::ecs::EntityQuery<const AnimationRotateComponent, platform::ecs::EntityTransform> Free_;
    RuleLookups Rules_;
};

}  // namespace battle
