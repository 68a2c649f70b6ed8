// Finds the buffs that have outlived their time on the battle clock and queues one Remove for
// each: a buff times out in the first frame whose elapsed time exceeds its lifetime, strictly,
// and its lifetime is zeroed so the time-out is queued once. A parallel job over the timed buffs,
// keyed by query index. Idle while paused.
#pragma once

#include "battle/Buff/BuffTimeProperty.h"
#include "platform/ecs/System.h"

namespace battle {

class BuffRemoveSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<BuffTimeProperty> Timed_;
};

}  // namespace battle
