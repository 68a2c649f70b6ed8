#include "battle/Creature/Creature_DamageNumber.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DamageNumber::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
