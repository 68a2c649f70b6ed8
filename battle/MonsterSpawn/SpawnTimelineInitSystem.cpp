#include "battle/MonsterSpawn/SpawnTimelineInitSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"

namespace battle {

void SpawnTimelineInitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
}

}  // namespace battle
