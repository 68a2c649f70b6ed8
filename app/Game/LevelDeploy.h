// The experience a level needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct LevelDeploy : DeployAccess<LevelDeploy> {
    static constexpr std::string_view TableName = "Level";

    int32_t id = 0;
    int32_t needExp = 0;

    // Every row sorted by id.
    static std::vector<std::shared_ptr<const LevelDeploy>> GetSortList();
    // The experience summed over the levels below `level` (0 for level 1 or less).
    static int32_t GetLevelNeedExp(int32_t level);

    REFLECT_DERIVED(LevelDeploy, BaseDeploy, id, needExp)
};

// Made once, in LevelDeploy.cpp.
extern template const RecordClass& RecordClass::Of<LevelDeploy>();

}  // namespace app
