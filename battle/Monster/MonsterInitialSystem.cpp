#include "battle/Monster/MonsterInitialSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"

namespace battle {

void MonsterInitialSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
}

}  // namespace battle
