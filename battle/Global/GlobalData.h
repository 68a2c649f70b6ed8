// The battle's global record: clocks, pause flags, the mission's identity and counters, map
// limits, the fight input's property blocks and mission parameters, and two display settings.
#pragma once

#include <cstdint>

#include "app/Game/FightProps.h"
#include "app/Game/MissionParams.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct GlobalData {
    bool NotBatcher = false;  // the device lacks the batched renderer
    int32_t MissionId = 0;
    int32_t DefaultCharacterId = 0;
    bool InPause = false;
    float Time = 0;        // battle clock, seconds
    float TimeFactor = 0;  // clock speed; 0 or less counts as 1
    float MissionTime = 0; // held while a boss is alive
    float TotalMissionTime = 0;
    bool MissionEnd = false;
    float DynamicSpawnStartTime = 0;
    bool IsTimeLineSpawn = false;
    bool SpawnInited = false;
    platform::engine::float2 MapAllowHoriz;  // allowed x range (min, max)
    platform::engine::float2 MapAllowVert;   // allowed y range (min, max)
    int32_t MapWidthLimit = 0;   // in chunks; 0: unlimited
    int32_t MapHeightLimit = 0;
    app::FightProps PlayerProps;
    app::FightProps MonsterProps;
    platform::engine::float4 ScreenBound;
    bool PauseTag = false;    // one-shot pause request
    bool UnpauseTag = false;  // one-shot resume request
    int32_t CurrBossCount = 0;
    int32_t RefreshedBossCount = 0;
    int32_t TotalBossCount = 0;
    int32_t KilledBossCount = 0;
    int32_t RefreshMonsterCount = 0;
    int32_t KilledMonsterCount = 0;
    int32_t DynamicSpawnId = 0;
    float CameraFOV = 0;
    app::MissionParams GlobalMissionParams;
    bool ShowDamageNumber = false;
    float VFXAlpha = 0;

    friend bool operator==(const GlobalData&, const GlobalData&) = default;
};

}  // namespace battle
