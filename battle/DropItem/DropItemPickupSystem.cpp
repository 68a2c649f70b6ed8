#include "battle/DropItem/DropItemPickupSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"

namespace battle {

void DropItemPickupSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
}

}  // namespace battle
