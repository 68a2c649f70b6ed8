/*
 * Reads monster id lists out of single rows of the spawn pool's JSON. GetColumn finds a column and
 * ToIntArray converts it; both report failure as nullopt, so a caller can tell it from an empty
 * list. GetAllBossIds drops that difference and joins whatever could be read.
 */
#include "app/Game/SpawnMonsterPoolDeploy.h"

#include <string>

#include "app/Debug/Dbg.h"
#include "app/Resource/TableJson.h"
#include "platform/reflect/JsonMapping.h"

namespace app {

using platform::reflect::Json;

std::shared_ptr<const Json> SpawnMonsterPoolDeploy::GetTable() { return TableJson::LoadTable(TableName); }

std::optional<std::vector<int32_t>> SpawnMonsterPoolDeploy::GetColumn(const Json& row, std::string_view name) {
    if (row.is_object()) {
        auto it = row.find(std::string(name));
        if (it != row.end()) return ToIntArray(*it);
    }
    Dbg::LogError(std::string("Pool.tab Get Column Error, 列不存在:") + std::string(name));
    return std::nullopt;
}

std::optional<std::vector<int32_t>> SpawnMonsterPoolDeploy::ToIntArray(const Json& value) {
    std::vector<int32_t> ids;
    if (value.is_array() && platform::reflect::FromJson(value, ids)) return ids;
    // The replace handler keeps dump from throwing when the text holds invalid UTF-8.
    Dbg::LogError("将Pool.tab内容转换为int[]失败, 当前配置内容:{0}",
                  value.dump(-1, ' ', false, Json::error_handler_t::replace));
    return std::nullopt;
}

std::optional<std::vector<int32_t>> SpawnMonsterPoolDeploy::GetAllElite(const Json& row) {
    return GetColumn(row, "elite");
}

std::vector<int32_t> SpawnMonsterPoolDeploy::GetAllBossIds(const Json& row) {
    std::vector<int32_t> ids;
    // With boss1 [3, 4], boss3 [4] and no others the result is 3, 4, 4: repeats stay, and each of
    // the five absent columns is logged.
    for (const char* column : {"boss1", "boss2", "boss3", "boss4", "boss5", "boss6", "boss7"}) {
        if (auto part = GetColumn(row, column)) ids.insert(ids.end(), part->begin(), part->end());
    }
    return ids;
}

}  // namespace app
