#include "battle/Player/PlayerDpsCalcSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void PlayerDpsCalcSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
