// Steps non-looping flip-book effects through their frames at the resource's frame rate and ends
// them after the last one. At most one frame step is taken per entity-world frame and the time
// beyond a step is dropped, so a step always lasts a whole number of frames. After the last step
// MaterialFrame stays on the last frame (MaxFrame - 1). A rate of 0 never steps; a negative rate
// steps every frame. Plain effects and looping flip-books are left alone. Runs while paused.
#pragma once

#include "battle/Common/MaterialFrame.h"
#include "battle/Effect/EffectProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class Effect_UpdateFrame : public platform::ecs::SystemBase {
public:
    // One frame's work on one effect; true when it has passed its last frame and is to be destroyed.
    static bool Step(EffectProperties& effect, MaterialFrame& frame, float dt);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<EffectProperties, MaterialFrame> Effects_;
};

}  // namespace battle
