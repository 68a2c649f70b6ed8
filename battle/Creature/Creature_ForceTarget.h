// Runs the taunt clock: a taunt ends when its time is up, or at once on a dead or invincible
// creature. The chase itself is the monster aggro's; a taunt's time is never scaled by buffs.
#pragma once

#include "battle/Creature/CreatureForceTargetTag.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/rules/RuleLookups.h"

namespace battle {

class Creature_ForceTarget : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Taunted_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<CreatureForceTargetTag> Taunted_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    RuleLookups Rules_;
};

}  // namespace battle
