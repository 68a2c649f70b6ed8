// Counts down a creature's knock-back protection; it ends in the first frame that starts with
// the timer run out, or at once on death.
#pragma once

#include "battle/Creature/CreatureRepelCd.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/InDeadTag.h"

namespace battle {

class Creature_RepelCd : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Cooling_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<CreatureRepelCd> Cooling_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
};

}  // namespace battle
