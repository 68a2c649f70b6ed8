#include "battle/Creature/Creature_CollisionDamageCD.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_CollisionDamageCD::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
