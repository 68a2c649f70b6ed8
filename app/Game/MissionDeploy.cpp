/*
 * Resolves the table names stored in a mission row into typed table views. Spawn and timeline
 * names are looked up below one folder and map names below another, and the caller's optional
 * error list is handed through to each load.
 */
#include "app/Game/MissionDeploy.h"

#include <algorithm>
#include <string_view>

namespace app {

template const RecordClass& RecordClass::Of<MissionDeploy>();

TableT<MonsterSpawnDeploy> MissionDeploy::GetSpawnTable(ErrorList* errors) const {
    if (SpawnTab.empty()) return {};
    return TableDatabase::Load<MonsterSpawnDeploy>("MonsterSpawn/" + SpawnTab, errors);
}

TableT<SpawnTimelineDeploy> MissionDeploy::GetSpawnTimeLine(ErrorList* errors) const {
    if (SpawnTimeline.empty()) return {};
    // The spawner reads its timeline every few frames: the usual short name is put together on
    // the stack rather than in a new string.
    constexpr std::string_view kFolder = "MonsterSpawn/";
    char name[128];
    // The folder takes 13 characters, so names of up to 115 fit the buffer; longer ones take the
    // string path below.
    if (kFolder.size() + SpawnTimeline.size() <= sizeof(name)) {
        std::copy(kFolder.begin(), kFolder.end(), name);
        std::copy(SpawnTimeline.begin(), SpawnTimeline.end(), name + kFolder.size());
        // The buffer has no terminating zero, so the view must carry the exact length.
        return TableDatabase::Load<SpawnTimelineDeploy>(std::string_view(name, kFolder.size() + SpawnTimeline.size()), errors);
    }
    return TableDatabase::Load<SpawnTimelineDeploy>("MonsterSpawn/" + SpawnTimeline, errors);
}

TableT<MapDeploy> MissionDeploy::GetMapResourceTable(ErrorList* errors) const {
    return TableDatabase::Load<MapDeploy>("Map/" + MapResourceTab, errors);
}

std::vector<std::shared_ptr<const MapDeploy>> MissionDeploy::GetMapResourceTableList(ErrorList* errors) const {
    std::vector<std::shared_ptr<const MapDeploy>> rows;
    // Null rows are dropped here, so callers may dereference each entry; table order is kept.
    for (auto row : GetMapResourceTable(errors))
        if (row) rows.push_back(std::move(row));
    return rows;
}

}  // namespace app
