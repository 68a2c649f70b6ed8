// A spawn pattern of the timeline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/EMonsterMoveMode.h"
#include "app/Game/ESpawnTemplate.h"

namespace app {

// A default-made record holds zeros, empty text and empty lists, because each number and enum
// below has an initialiser. Give a new field one too, or it could start with an indeterminate
// value.
struct SpawnTemplateDeploy : DeployAccess<SpawnTemplateDeploy> {
    static constexpr std::string_view TableName = "MonsterSpawn/Template";

    int32_t id = 0;
    std::string name;
    int32_t Score = 0;
    std::vector<int32_t> AllowMissionId;
    // The empty braces give the enum's zero value, whether or not ESpawnTemplate names a member
    // for it.
    ESpawnTemplate API{};
    std::string PoolName;
    int32_t Count = 0;
    float Param1 = 0;
    float HpFac = 0;
    int32_t Wave = 0;
    float Interval = 0;
    float Radius = 0;
    float DistInterval = 0;
    float ContTime = 0;
    EMonsterMoveMode MoveMode{};
    float MoveParam1 = 0;
    float MoveParam2 = 0;
    float MoveParam3 = 0;
    float MoveParam4 = 0;
    float MoveParam5 = 0;
    float MoveParam6 = 0;

    // Names every field above in declaration order; one added above but not here stays outside the
    // reflected members.
    REFLECT_DERIVED(SpawnTemplateDeploy, BaseDeploy, id, name, Score, AllowMissionId, API, PoolName, Count,
        Param1, HpFac, Wave, Interval, Radius, DistInterval, ContTime, MoveMode, MoveParam1, MoveParam2,
        MoveParam3, MoveParam4, MoveParam5, MoveParam6)
};

// Made once, in SpawnTemplateDeploy.cpp.
extern template const RecordClass& RecordClass::Of<SpawnTemplateDeploy>();

}  // namespace app
