#include "app/Game/MissionDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<MissionDeploy>();

TableT<MonsterSpawnDeploy> MissionDeploy::GetSpawnTable(ErrorList* errors) const {
    if (SpawnTab.empty()) return {};
    return TableDatabase::Load<MonsterSpawnDeploy>("MonsterSpawn/" + SpawnTab, errors);
}

TableT<SpawnTimelineDeploy> MissionDeploy::GetSpawnTimeLine(ErrorList* errors) const {
    if (SpawnTimeline.empty()) return {};
    return TableDatabase::Load<SpawnTimelineDeploy>("MonsterSpawn/" + SpawnTimeline, errors);
}

TableT<MapDeploy> MissionDeploy::GetMapResourceTable(ErrorList* errors) const {
    return TableDatabase::Load<MapDeploy>("Map/" + MapResourceTab, errors);
}

std::vector<std::shared_ptr<const MapDeploy>> MissionDeploy::GetMapResourceTableList(ErrorList* errors) const {
    std::vector<std::shared_ptr<const MapDeploy>> rows;
    for (auto row : GetMapResourceTable(errors))
        if (row) rows.push_back(std::move(row));
    return rows;
}

}  // namespace app
