#include "battle/Player/PlayerHitSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void PlayerHitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
