#include "battle/Creature/Creature_DotDamage.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DotDamage::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
