// Ends a monster's limited lifetime with a death without drops. The lifetime counts unpaused
// frame time, also while monsters are frozen, and stops once the monster is dying.
#pragma once

#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Monster/MonsterDelayDestroy.h"
#include "platform/ecs/System.h"

namespace battle {

class MonsterDie_Delay : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<MonsterDelayDestroy> Monsters_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<EnterDieTag> Dying_;
};

}  // namespace battle
