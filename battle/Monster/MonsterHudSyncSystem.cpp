#include "battle/Monster/MonsterHudSyncSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void MonsterHudSyncSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
