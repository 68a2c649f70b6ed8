// Counts down every timed movement lock on the frame step (unscaled by the battle's time factor)
// and lifts it once the elapsed time strictly exceeds its limit; a limit of 0 or less holds until
// a writer lifts the lock. One job over the locked creatures.
#pragma once

#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DisableMoveTag.h"

namespace battle {

class Creature_DisableMove : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Locked_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<DisableMoveTag> Locked_;
};

}  // namespace battle
