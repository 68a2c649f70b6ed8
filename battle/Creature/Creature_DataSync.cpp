#include "battle/Creature/Creature_DataSync.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DataSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
