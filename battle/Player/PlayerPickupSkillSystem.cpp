#include "battle/Player/PlayerPickupSkillSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void PlayerPickupSkillSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
