// The update every combat system of the creature group shares: nothing to do while no creature
// holds its request, nothing while the battle is paused (the requests wait), then one pass over
// the creatures (a main-thread walk, or one job whose writes are keyed by the query index) that
// records its changes in the system's own command buffer, played back when the update returns.
#pragma once

#include "battle/Global/GlobalAspect.h"
#include "platform/ecs/System.h"

namespace battle {

class CreatureSystem : public platform::ecs::SystemBase {
protected:
    void OnUpdate() final;
    // True while no creature holds a request for this system.
    virtual bool Idle() = 0;
    // The pass; the global state is read and written through `global`.
    virtual void Run(GlobalAspect& global) = 0;
};

}  // namespace battle
