// Grow-in: the scale rises linearly to OriginScale x ScaleMultiple over MaxTime seconds, on the
// XLocal of a bound entity or the EntityTransform of a free one; the component is removed in the
// update after the growth has reached MaxTime, and the last scale stays. Main thread; frozen while
// the battle is paused.
#pragma once

#include "battle/Animation/AnimationScaleComponent.h"
#include "battle/Common/XLocal.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class AnimationScaleSystem : public platform::ecs::SystemBase {
public:
    enum class StepResult { Growing, Finished };
    // One frame of one growth; `scale` is the pose's scale, written while growing.
    static StepResult Step(AnimationScaleComponent& growth, float& scale, float dt);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<AnimationScaleComponent, platform::ecs::EntityTransform> Growing_;
    platform::ecs::ComponentLookup<XLocal> Locals_;
};

}  // namespace battle
