#include "battle/Monster/MonsterHitUpdateSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void MonsterHitUpdateSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
