// Copies whether and how fast each creature moves from CreatureMove into CreatureProperties, for
// the code that reads only the latter. Runs while the battle is paused, writes in place and has
// no command buffer; the copies hold the previous frame's movement pass.
#pragma once

#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class Creature_DataSync : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<CreatureProperties> Creatures_;
    platform::ecs::ComponentLookup<CreatureMove> Moves_;
};

}  // namespace battle
