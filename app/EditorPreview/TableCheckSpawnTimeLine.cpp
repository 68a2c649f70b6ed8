// The spawn timelines against the monster pools and the spawn templates. A timeline names monsters
// by their index in the mission's "Normal" pool column, and a template may draw from another column.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Debug/Dbg.h"
#include "app/EditorPreview/TableCheck.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/SpawnMonsterPoolDeploy.h"
#include "app/Game/SpawnTemplateDeploy.h"
#include "app/Game/SpawnTimelineDeploy.h"

namespace app {
namespace {

using platform::reflect::Json;

// Without a column, each index is reported with noPool; with one, an index at or past its size is
// reported with outOfPool. For a column of 3 entries, 0 to 2 pass and 3 is reported. Both texts
// must take index, mission id and timeline id in that order.
void CheckIndexes(const std::vector<int32_t>& indexes, const std::optional<std::vector<int32_t>>& normal,
                  int32_t missionId, int32_t timelineId, const char* noPool, const char* outOfPool) {
    for (const int32_t index : indexes) {
        if (!normal) {
            Dbg::LogError(noPool, index, missionId, timelineId);
        } else if (index >= 0 && static_cast<size_t>(index) >= normal->size()) {
            // The sign is tested before the cast, because -1 as size_t would become a huge number
            // and count as past the end.
            Dbg::LogError(outOfPool, index, missionId, timelineId);
        }
    }
}

}  // namespace

// Holds both index lists of each timeline step, and then the step's templates, against the
// mission's single row in the pool table. Findings are only logged, so the walk goes on after a
// bad entry.
void TableCheck::CheckSpawnTimeLine() {
    // Loaded on first need, so that content without timelines needs neither table.
    std::optional<std::shared_ptr<const Json>> pool;
    std::optional<TableT<SpawnTemplateDeploy>> templates;
    for (const auto& mission : MissionDeploy::GetDeployList()) {
        if (mission->SpawnTimeline.empty()) continue;
        // The outer optional tells "not asked for yet" from "asked for and null", so a null table
        // is not requested again for the next mission.
        if (!pool) pool = SpawnMonsterPoolDeploy::GetTable();
        const std::string key = std::to_string(mission->id);
        const Json* row = nullptr;
        if (*pool && (*pool)->is_object()) {
            auto it = (*pool)->find(key);
            if (it != (*pool)->end()) row = &*it;
        }
        // A null table, or one that is not an object, also ends here. The mission gets this one
        // finding instead of one for each index.
        if (!row) {
            Dbg::LogError("SpawnMonster/Pool.tab中找不到关卡ID:{0}, 没配置?", mission->id);
            continue;
        }
        // Stays empty when the row is not an object, has no "Normal" column, or the column does
        // not convert to an array. All three lead to the noPool text.
        std::optional<std::vector<int32_t>> normal;
        if (row->is_object()) {
            auto it = row->find("Normal");
            if (it != row->end()) normal = SpawnMonsterPoolDeploy::ToIntArray(*it);
        }
        for (const auto& step : mission->GetSpawnTimeLine()) {
            if (!step) continue;
            CheckIndexes(step->MonsterIdIndex1, normal, mission->id, step->id,
                         "SpawnTimeLine MonsterIdIndex1 配置的索引在SpawnMonster/Pool.tab的 poolNormal == null?, "
                         "索引:{0} missionId:{1} timelineId:{2}",
                         "SpawnTimeLine MonsterIdIndex1 s配置的索引在SpawnMonster/Pool.tab的Normal中未提供, 索引:{0} "
                         "missionId:{1} timelineId:{2}");
            CheckIndexes(step->MonsterIdIndex2, normal, mission->id, step->id,
                         "SpawnTimeLine MonsterIdIndex2 配置的索引在SpawnMonster/Pool.tab的 poolNormal == null?, "
                         "索引:{0} missionId:{1} timelineId:{2}",
                         "SpawnTimeLine MonsterIdIndex2 配置的索引在SpawnMonster/Pool.tab的Normal中未提供, 索引:{0} "
                         "missionId:{1} timelineId:{2}");
            if (step->DefaultTemplate.empty()) continue;
            if (!templates) templates = SpawnTemplateDeploy::GetTable();
            for (const int32_t templateId : step->DefaultTemplate) {
                const auto spawnTemplate = templates->GetSection(templateId);
                if (!spawnTemplate) {
                    Dbg::LogError(
                        "SpawnTimeLine配置的索引在SpawnMonster/Pool.tab的DefaultTemplateId不存在，检查Template.tab, "
                        "missionId:{0} timelineId:{1} templateId:{2}",
                        mission->id, step->id, templateId);
                    continue;
                }
                const std::string& poolName = spawnTemplate->PoolName;
                if (poolName.empty()) continue;
                // A row that is not an object has no columns to search, so end() stands in and the
                // missing-column finding below covers it.
                auto column = row->is_object() ? row->find(poolName) : row->end();
                if (column == row->end()) {
                    Dbg::LogError("Template中配置的PoolName:{0} 在Pool.tab中不存在(无这个列),  missionId:{1}", poolName,
                                  mission->id);
                } else if (!SpawnMonsterPoolDeploy::ToIntArray(*column)) {
                    Dbg::LogError("Template中配置的PoolName:{0},Pool.tab中不为数组? missionId:{1}", poolName,
                                  mission->id);
                }
            }
        }
    }
}

}  // namespace app
