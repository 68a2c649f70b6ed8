#include "battle/Creature/Creature_ForceTarget.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_ForceTarget::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
