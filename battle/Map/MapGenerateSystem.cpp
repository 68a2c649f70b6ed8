#include "battle/Map/MapGenerateSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapProperties.h"

namespace battle {

void MapGenerateSystem::OnCreate() {
    RequireForUpdate<MapProperties>();
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
