#include "battle/Monster/MonsterHitSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void MonsterHitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
