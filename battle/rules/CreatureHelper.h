// Creature rules shared by the battle systems.
#pragma once

#include "app/Game/ECollisionType.h"

namespace battle {

class CreatureHelper {
public:
    // Every collision class but Static_All and Static_Character moves.
    static constexpr bool IsDynamicMonster(app::ECollisionType type) {
        return type != app::ECollisionType::Static_All && type != app::ECollisionType::Static_Character;
    }
};

}  // namespace battle
