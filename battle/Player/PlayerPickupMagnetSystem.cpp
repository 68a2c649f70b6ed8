#include "battle/Player/PlayerPickupMagnetSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void PlayerPickupMagnetSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
