// Counts down each creature's invulnerability on the frame step (unscaled by the battle's time
// factor) and ends it once the elapsed time strictly exceeds its length; a length of 0 or less
// lasts until someone else ends it. One job over the creatures whose DisableHurtTag is on.
#pragma once

#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DisableHurtTag.h"

namespace battle {

class Creature_DisableHurt : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Hurt_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<DisableHurtTag> Hurt_;
};

}  // namespace battle
