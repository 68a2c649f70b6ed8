// Counts down every creature's contact-damage cool-down on the frame step (unscaled by the
// battle's time factor) and lifts it once nothing is left; a dead creature keeps what remains
// until it is revived. One job over the creatures whose cool-down is on.
#pragma once

#include "battle/Creature/CollisionDamageCdTag.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/InDeadTag.h"

namespace battle {

class Creature_CollisionDamageCD : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Cooling_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<CollisionDamageCdTag> Cooling_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
};

}  // namespace battle
