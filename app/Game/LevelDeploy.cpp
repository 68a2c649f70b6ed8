/*
 * Turns the level rows into a running experience total, by sorting them by id and adding up those
 * below the asked level.
 */
#include "app/Game/LevelDeploy.h"

#include <algorithm>
#include <limits>

namespace app {

template const RecordClass& RecordClass::Of<LevelDeploy>();

std::vector<std::shared_ptr<const LevelDeploy>> LevelDeploy::GetSortList() {
    auto rows = GetTableRows();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->id < b->id; });
    return rows;
}

int32_t LevelDeploy::GetLevelNeedExp(int32_t level) {
    int64_t sum = 0;
    for (const auto& row : GetSortList()) {
        // Sorted order makes this break sound: with needs 10, 20 and 30 for ids 1 to 3, level 3
        // gives 30.
        if (row->id >= level) break;
        sum += row->needExp;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

}  // namespace app
