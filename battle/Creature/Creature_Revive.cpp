#include "battle/Creature/Creature_Revive.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_Revive::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
