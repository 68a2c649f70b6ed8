// Consumes every buff's pending events once a frame, on the main thread, last event first. A
// landing (Add or Overlap) tells the attacker's skills that a buff landed and queues the buffs the
// master's attacker-attached buffs ask for; an Overlap restarts the timer and, below the layer
// limit, adds a layer; a Remove stops the looping effect, plays the removal effect and queues the
// buff's destruction. The type's own set-up then runs for the same event. A buff whose row is
// missing or whose master is no creature keeps its events for a later frame. Idle while paused.
#pragma once

#include "battle/Buff/BuffLookups.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/rules/IdList.h"
#include "platform/ecs/System.h"

namespace battle {

class BuffUpdateSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<BuffProperties, platform::ecs::Buffer<BuffUpdateBuffer>> Pending_;
    BuffLookups Lookups_;
    IdList Attached_;  // scratch of the landing step
};

}  // namespace battle
