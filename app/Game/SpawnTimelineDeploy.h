// One step of a mission's spawn timeline.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

// Derives straight from BaseDeploy and has no TableName, unlike SpawnTemplateDeploy, so the type
// itself does not say which table its rows come from.
struct SpawnTimelineDeploy : BaseDeploy {
    int32_t id = 0;
    int32_t Sec = 0;
    int32_t Level = 0;
    float Gold = 0;
    float Hp = 0;
    float Speed = 0;
    float WaveInterval = 0;
    std::vector<int32_t> MonsterIdIndex1;
    std::vector<int32_t> MonsterIdIndex2;
    int32_t Count1 = 0;
    int32_t Count2 = 0;
    std::vector<int32_t> DefaultTemplate;
    int32_t Score = 0;
    std::vector<int32_t> RandomNormalPool;

    // Lists every field above; a field added to the struct has to be added here as well to be
    // reflected.
    REFLECT_DERIVED(SpawnTimelineDeploy, BaseDeploy, id, Sec, Level, Gold, Hp, Speed, WaveInterval,
        MonsterIdIndex1, MonsterIdIndex2, Count1, Count2, DefaultTemplate, Score, RandomNormalPool)
};

// Made once, in SpawnTimelineDeploy.cpp.
extern template const RecordClass& RecordClass::Of<SpawnTimelineDeploy>();

}  // namespace app
