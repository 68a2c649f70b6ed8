// Ties the hit points of a summon that shares them to its master: whenever the two differ while
// both live, the higher is lowered to the lower, so damage to either is felt by both, and the
// side lowered hears the change. A summon whose master is gone dies. Hit points are written at once, so a
// master shared by several summons is compared with its latest value by each in turn.
#pragma once

#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureShareHpWithMasterTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/rules/RuleLookups.h"

namespace battle {

class Creature_ShareHp : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Sharing_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<const CreatureProperties> Sharing_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
};

}  // namespace battle
