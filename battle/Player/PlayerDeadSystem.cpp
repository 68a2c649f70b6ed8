#include "battle/Player/PlayerDeadSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void PlayerDeadSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
