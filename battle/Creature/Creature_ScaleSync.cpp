#include "battle/Creature/Creature_ScaleSync.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_ScaleSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
