#include "battle/Monster/MonsterTeleportSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void MonsterTeleportSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
