#include "battle/Creature/Creature_DataProcess.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DataProcess::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
