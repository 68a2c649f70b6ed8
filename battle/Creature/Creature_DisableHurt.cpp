#include "battle/Creature/Creature_DisableHurt.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DisableHurt::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
