#include "battle/Player/PlayerPickupSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void PlayerPickupSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
