// Creature rules shared by movement, crit, the damage formula and the kill bookkeeping.
#pragma once

#include "app/Game/ECollisionType.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Entity.h"

namespace battle {

class CreatureHelper {
public:
    using Entity = platform::ecs::Entity;

    // Every collision class but Static_All and Static_Character moves.
    static constexpr bool IsDynamicMonster(app::ECollisionType type) {
        return type != app::ECollisionType::Static_All && type != app::ECollisionType::Static_Character;
    }
    // The creature's added speed factor (its property plus its MoveSpeed and Ice buffs) and added
    // flat speed; both 0 for an entity without CreatureProperties. Buffs that need a shield count
    // while one is up.
    static void GetMoveSpeedAdd(Entity creature, const RuleLookups& l, float& addFactor, float& addValue);
    // Some shield with value left.
    static bool CheckHasShield(Entity creature, const RuleLookups& l);
};

}  // namespace battle
