// One row of a mission's spawn table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/ESpawnMode.h"
#include "app/Game/ESpawnShape.h"

namespace app {

// Has no TableName of its own, because each mission names its table in SpawnTab;
// MissionDeploy::GetSpawnTable does the loading.
struct MonsterSpawnDeploy : BaseDeploy {
    int32_t id = 0;
    float Delay = 0;
    int32_t MonsterId = 0;
    int32_t MonsterId2 = 0;
    int32_t MonsterId3 = 0;
    int32_t MonsterId4 = 0;
    // This and the next two fields start at 1, while the other numbers start at 0.
    float MonsterHp = 1.0f;
    float MonsterAtk = 1.0f;
    float SpeedFac = 1.0f;
    ESpawnMode Mode{};
    ESpawnShape Shape{};
    float Width = 0;
    float Height = 0;
    float OverDist = 0;
    // Doubles hold any 32-bit integer exactly, which the float fields cannot do above 16777216.
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
    double Param5 = 0;
    double Param6 = 0;
    double Param7 = 0;
    double Param8 = 0;
    float ExpDropProb = 0;
    float ExpFactor = 0;
    float GoldDropProb = 0;
    float GoldFactor = 0;

    // Names each field above in declaration order; keep both in step when adding one.
    REFLECT_DERIVED(MonsterSpawnDeploy, BaseDeploy, id, Delay, MonsterId, MonsterId2, MonsterId3, MonsterId4,
        MonsterHp, MonsterAtk, SpeedFac, Mode, Shape, Width, Height, OverDist, Param1, Param2, Param3, Param4,
        Param5, Param6, Param7, Param8, ExpDropProb, ExpFactor, GoldDropProb, GoldFactor)
};

// Made once, in MonsterSpawnDeploy.cpp.
extern template const RecordClass& RecordClass::Of<MonsterSpawnDeploy>();

}  // namespace app
