// A spawn record: a standing order to make monsters from its start on the mission clock, with the
// parameters of its mode and the counts of what it made and what of that lives.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Game/ECreatureType.h"
#include "app/Game/ESpawnMode.h"
#include "app/Game/ESpawnShape.h"
#include "battle/Cache/MonsterConfig.h"
#include "battle/Creature/ETeamId.h"
#include "battle/UI/EBattleNotice.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct SpawnMonsterPoint {
    app::ESpawnShape Shape{};
    int32_t TotalCount = 0;
    float Width = 0;
    float Height = 0;
    float RandomRange = 0;
    float TimeInterval = 0;
    float DistInterval = 0;
    float OverDist = 0;
};

struct SpawnMonsterFormation {
    app::ESpawnShape Shape{};
    float SplitInterval = 0;
    float Width = 0;
    float Height = 0;
    float DelayDestroy = 0;
    bool AutoSide = false;
    int32_t DependSpawnId = 0;
};

struct SpawnLinear {
    app::ESpawnShape Shape{};
    float Width = 0;
    float Height = 0;
    float OverDist = 0;
    float RandomRange = 0;
    int32_t MaxAliveLimit = 0;
    float TotalSec = 0;
    int32_t StartCount = 0;
    int32_t EndCount = 0;
    int32_t WaveCount = 0;
    int32_t CountInterval = 0;
    int32_t StartHp = 0;
    int32_t EndHp = 0;
    int32_t HpWaveCount = 0;
    int32_t HpInterval = 0;
    int32_t HpWaveNeedCount = 0;
    int32_t CachingCount = 0;
};

struct SpawnLinearGroup {
    app::ESpawnShape Shape{};
    float Width = 0;
    float Height = 0;
    float OverDist = 0;
    int32_t RandomRange = 0;
    int32_t WaveCount = 0;
    float TimeInterval = 0;
    int32_t StartCount = 0;
    int32_t IntervalAddCount = 0;
    int32_t IntervalAddHp = 0;
    float DistInterval = 0;
};

struct SpawnMonsterProperties {
    int32_t Id = 0;
    std::vector<int32_t> MonsterId;  // allocated once for the whole battle
    float Hp = 0;
    float Atk = 0;
    float SpeedFac = 0;
    ETeamId Team{};
    platform::engine::float3 ForceBornPos;
    float ExpDropProb = 0;
    float ExpFactor = 0;
    float GoldDropProb = 0;
    float GoldFactor = 0;
    app::ESpawnMode Mode{};
    SpawnMonsterPoint PointData;
    SpawnMonsterFormation FormationData;
    SpawnLinear LinearData;
    SpawnLinearGroup GroupLinearData;
    int32_t RefreshedCount = 0;
    int32_t AliveCount = 0;
    int32_t ReadyCount = 0;
    int32_t DynamicAliveCount = 0;
    bool RefreshFinished = false;
    float StartTime = 0;
    float Timer = 0;
    int32_t CurrWaveId = 0;
    int32_t CurrHpWaveId = 0;
    EBattleNotice NoticeId{};
    float CameraFov = 0;
    app::ECreatureType MonsterType{};
    int32_t TimelineId = 0;
    MonsterMoveConfig MoveConfig;
    int32_t Mass = 0;
    bool MoveLeft = false;
    bool BurstSaid = false;  // a burst past the spawner's bound was reported for this record
};

}  // namespace battle
