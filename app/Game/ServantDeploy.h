// A servant and its "Monster" row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct ServantDeploy : DeployAccess<ServantDeploy> {
    static constexpr std::string_view TableName = "Servant/Servant";

    int32_t id = 0;
    int32_t monsterId = 0;

    REFLECT_DERIVED(ServantDeploy, BaseDeploy, id, monsterId)
};

// Made once, in ServantDeploy.cpp.
extern template const RecordClass& RecordClass::Of<ServantDeploy>();

}  // namespace app
