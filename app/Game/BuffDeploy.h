// A buff.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/BuffType.h"
#include "app/Game/DeployAccess.h"
#include "app/Game/EBuffMoveStatus.h"
#include "app/Game/EInfluenceSummon.h"

namespace app {

// Each object is one row of the "Buff" table, reached by the inherited GetDeploy(id), which gives
// null for an unknown id. BuffType picks the kind and Param1 to Param8 carry its numbers, so a
// Param has no meaning until the kind is known.
struct BuffDeploy : DeployAccess<BuffDeploy> {
    static constexpr std::string_view TableName = "Buff";

    int32_t id = 0;
    std::string Name;
    int32_t Group = 0;
    float Duration = 0;
    int32_t LayerLimit = 0;
    int32_t EffectId = 0;
    int32_t RemoveEffectId = 0;
    EBuffMoveStatus NeedMoveStatus{};
    // The type is written app::BuffType because the member takes the same name and hides it inside
    // the struct.
    app::BuffType BuffType{};
    EInfluenceSummon InfluenceSummon{};
    int32_t InfulenceSummonId = 0;
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
    double Param5 = 0;
    double Param6 = 0;
    double Param7 = 0;
    double Param8 = 0;

    REFLECT_DERIVED(BuffDeploy, BaseDeploy, id, Name, Group, Duration, LayerLimit, EffectId, RemoveEffectId,
        NeedMoveStatus, BuffType, InfluenceSummon, InfulenceSummonId, Param1, Param2, Param3, Param4, Param5,
        Param6, Param7, Param8)
};

// Made once, in BuffDeploy.cpp.
extern template const RecordClass& RecordClass::Of<BuffDeploy>();

}  // namespace app
