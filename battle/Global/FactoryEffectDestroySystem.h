// Carries out the queued destroy-by-uid requests: every live effect of the uid is queued for the
// end-of-frame destruction, all of them, not the first alone. Uid 0 names no effect. An effect
// still waiting in the creation queue is not found here; its owner's destroy list stops it.
// Main thread.
#pragma once

#include "battle/Effect/EffectProperties.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/System.h"

namespace battle {

class FactoryEffectDestroySystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const EffectProperties> Effects_;
};

}  // namespace battle
