// The mission parameters of the fight input, copied whole into the battle's global record.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace app {

struct MissionParams {
    bool KeyboardMode = false;     // steer with W, A, S, D instead of the on-screen stick
    float StartSec = 0;            // seconds at which both battle clocks start
    int32_t StartExp = 0;          // experience counted as already dropped
    int32_t StartGold = 0;         // gold counted as already dropped
    platform::engine::float3 PlayerBornPos;
    float CameraFOV = 0;           // target orthographic size; 0 or less: 10
    int32_t StartDropExp = 0;
    bool StartGoldBox = false;
    int32_t TestMonsterId = 0;
    float MonsterStopDist = 0;
    int32_t MonsterCountLimit = 0;
    float MonsterForceMoveSpeed = 0;
    int32_t TestPlayerLevel = 0;
    bool AutoRevive = false;

    friend bool operator==(const MissionParams&, const MissionParams&) = default;
};

}  // namespace app
