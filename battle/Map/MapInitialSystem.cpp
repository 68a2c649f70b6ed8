#include "battle/Map/MapInitialSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapGenerateData.h"

namespace battle {

void MapInitialSystem::OnCreate() {
    RequireForUpdate<MapGenerateData>();
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
