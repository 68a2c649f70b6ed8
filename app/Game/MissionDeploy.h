// A mission: its spawn, timeline and map tables, size and length.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/MapDeploy.h"
#include "app/Game/MonsterSpawnDeploy.h"
#include "app/Game/SpawnTimelineDeploy.h"
#include "platform/reflect/Containers.h"

namespace app {

struct MissionDeploy : DeployAccess<MissionDeploy> {
    static constexpr std::string_view TableName = "Mission";

    int32_t id = 0;
    std::string Name;
    std::string Icon;
    std::string Desc;
    bool CanSelect = false;
    std::string SpawnTab;
    std::string SpawnTimeline;
    int32_t MapWidthLimit = 0;
    int32_t MapHeightLimit = 0;
    float MapChunkSize = 0;
    std::string MapResourceTab;
    int32_t Time = 0;
    platform::reflect::List<int32_t> ItemPool;
    platform::reflect::List<platform::reflect::List<int32_t>> ItemPos;
    int32_t Bgm = 0;

    static std::vector<std::shared_ptr<const MissionDeploy>> GetDeployList() { return GetTableRows(); }
    // The mission's tables below "MonsterSpawn/" and "Map/"; an empty spawn or timeline name gives
    // an empty view, the map name is used as it stands.
    TableT<MonsterSpawnDeploy> GetSpawnTable(ErrorList* errors = nullptr) const;
    TableT<SpawnTimelineDeploy> GetSpawnTimeLine(ErrorList* errors = nullptr) const;
    TableT<MapDeploy> GetMapResourceTable(ErrorList* errors = nullptr) const;
    std::vector<std::shared_ptr<const MapDeploy>> GetMapResourceTableList(ErrorList* errors = nullptr) const;

    REFLECT_DERIVED(MissionDeploy, BaseDeploy, id, Name, Icon, Desc, CanSelect, SpawnTab, SpawnTimeline,
        MapWidthLimit, MapHeightLimit, MapChunkSize, MapResourceTab, Time, ItemPool, ItemPos, Bgm)
};

// Made once, in MissionDeploy.cpp.
extern template const RecordClass& RecordClass::Of<MissionDeploy>();

}  // namespace app
