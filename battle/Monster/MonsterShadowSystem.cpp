#include "battle/Monster/MonsterShadowSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void MonsterShadowSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
