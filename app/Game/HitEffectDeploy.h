// The hit effect settings (row 1).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct HitEffectDeploy : BaseDeploy {
    static constexpr std::string_view TableName = "HitEffect";

    int32_t id = 0;
    float Param1 = 0;
    float Param2 = 0;
    float Param3 = 0;
    float Param4 = 0;
    float Param5 = 0;
    float Param6 = 0;
    float Param7 = 0;

    // Row 1 of the table, or null.
    static std::shared_ptr<const HitEffectDeploy> GetDeploy() {
        return TableDatabase::Load<HitEffectDeploy>(TableName).GetSection(1);
    }

    REFLECT_DERIVED(HitEffectDeploy, BaseDeploy, id, Param1, Param2, Param3, Param4, Param5, Param6, Param7)
};

// Made once, in HitEffectDeploy.cpp.
extern template const RecordClass& RecordClass::Of<HitEffectDeploy>();

}  // namespace app
