#include "battle/Monster/MonsterDestroySystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void MonsterDestroySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
