// Ends timed effects. Each enabled EffectDelayDestroy counts the entity world's frame steps (not
// the battle's time factor) in float, starting in the frame of creation, and fires once: the
// component is disabled and the effect queued on EntityDestroyBuffer in the first frame whose
// summed steps reach the delay. A delay of 0 or less never fires. Runs while paused.
#pragma once

#include "battle/Effect/EffectDelayDestroy.h"
#include "platform/ecs/System.h"

namespace battle {

class Effect_DelayDestroy : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<EffectDelayDestroy> Effects_;
};

}  // namespace battle
