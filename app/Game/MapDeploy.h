// One map tile of a mission's "Map/" table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/EMapChunkSide.h"

namespace app {

struct MapDeploy : BaseDeploy {
    int32_t id = 0;
    EMapChunkSide Side{};
    std::string Path;
    float Prob = 0;

    REFLECT_DERIVED(MapDeploy, BaseDeploy, id, Side, Path, Prob)
};

// Made once, in MapDeploy.cpp.
extern template const RecordClass& RecordClass::Of<MapDeploy>();

}  // namespace app
