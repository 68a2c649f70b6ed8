#include "battle/Player/PlayerInitialSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void PlayerInitialSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
