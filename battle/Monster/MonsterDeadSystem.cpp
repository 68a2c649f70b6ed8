#include "battle/Monster/MonsterDeadSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void MonsterDeadSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
