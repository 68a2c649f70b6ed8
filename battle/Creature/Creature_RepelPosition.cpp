#include "battle/Creature/Creature_RepelPosition.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_RepelPosition::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
