// A tuning value of the spawn systems, read by fixed id.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct SpawnTimelineParam : DeployAccess<SpawnTimelineParam> {
    static constexpr std::string_view TableName = "MonsterSpawn/TimelineParams";

    int32_t id = 0;
    float value = 0;

    REFLECT_DERIVED(SpawnTimelineParam, BaseDeploy, id, value)
};

// Made once, in SpawnTimelineParam.cpp.
extern template const RecordClass& RecordClass::Of<SpawnTimelineParam>();

}  // namespace app
