// A loading-screen tip.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct StartTipsDeploy : DeployAccess<StartTipsDeploy> {
    static constexpr std::string_view TableName = "StartTips";

    int32_t id = 0;
    std::string tips;

    // Both fields are listed by name, so renaming one means changing it here too. The text is
    // empty until a row fills it.
    REFLECT_DERIVED(StartTipsDeploy, BaseDeploy, id, tips)
};

// Made once, in StartTipsDeploy.cpp.
extern template const RecordClass& RecordClass::Of<StartTipsDeploy>();

}  // namespace app
