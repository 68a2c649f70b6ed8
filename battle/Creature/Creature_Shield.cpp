#include "battle/Creature/Creature_Shield.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_Shield::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
