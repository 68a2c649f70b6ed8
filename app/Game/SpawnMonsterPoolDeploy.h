// The spawn pool "MonsterSpawn/Pool", read in its JSON form: rows keyed by pool id, each column
// ("Normal", "elite", "boss1".."boss7" and any a template names) a list of monster ids.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace app {

struct SpawnMonsterPoolDeploy {
    static constexpr std::string_view TableName = "MonsterSpawn/Pool";

    // The whole pool as a JSON object of rows, or null.
    static std::shared_ptr<const platform::reflect::Json> GetTable();
    // A column of a pool row as integers; none (logged) when the row has no such column.
    static std::optional<std::vector<int32_t>> GetColumn(const platform::reflect::Json& row, std::string_view name);
    // A JSON array of 32-bit integers as integers; none (logged) for anything else.
    static std::optional<std::vector<int32_t>> ToIntArray(const platform::reflect::Json& value);
    static std::optional<std::vector<int32_t>> GetAllElite(const platform::reflect::Json& row);
    // The columns "boss1" to "boss7" one after the other; a missing column adds nothing.
    static std::vector<int32_t> GetAllBossIds(const platform::reflect::Json& row);
};

}  // namespace app
