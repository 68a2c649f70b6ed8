// Creature rules shared by movement, crit and the damage formula.
#pragma once

#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Entity.h"

namespace battle {

class CreatureHelper {
public:
    using Entity = platform::ecs::Entity;

    // The creature's added speed factor (its property plus its MoveSpeed and Ice buffs) and added
    // flat speed; both 0 for an entity without CreatureProperties. Buffs that need a shield count
    // while one is up.
    static void GetMoveSpeedAdd(Entity creature, const RuleLookups& l, float& addFactor, float& addValue);
    // Some shield with value left.
    static bool CheckHasShield(Entity creature, const RuleLookups& l);
};

}  // namespace battle
