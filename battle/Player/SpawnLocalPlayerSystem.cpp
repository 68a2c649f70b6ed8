#include "battle/Player/SpawnLocalPlayerSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapProperties.h"

namespace battle {

void SpawnLocalPlayerSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<MapProperties>();
}

}  // namespace battle
