#include "battle/Creature/Creature_CollisionDamage.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_CollisionDamage::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
