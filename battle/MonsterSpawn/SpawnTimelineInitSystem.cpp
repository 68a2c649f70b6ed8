#include "battle/MonsterSpawn/SpawnTimelineInitSystem.h"

#include <cmath>
#include <string>

#include "app/Debug/Dbg.h"
#include "app/Game/FightData.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/SpawnMonsterPoolDeploy.h"
#include "app/Game/SpawnTemplateDeploy.h"
#include "app/Game/SpawnTimelineDeploy.h"
#include "app/Game/SpawnTimelineParam.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::reflect::Json;

namespace {

// Parameter ids of the normal monsters' block.
constexpr int32_t kNormalAtk = 1;
constexpr int32_t kNormalExpProb = 3;
constexpr int32_t kNormalExpFactor = 4;
constexpr int32_t kNormalGoldProb = 5;
constexpr int32_t kNormalGoldFactor = 6;
constexpr int32_t kNormalDistance = 7;

// The build waits until the tag's timer has passed this many seconds.
constexpr float kBuildDelay = 1.0f;

const Json* PoolRow(const Json& pools, int32_t id) {
    if (!pools.is_object()) return nullptr;
    auto it = pools.find(std::to_string(id));
    return it != pools.end() ? &*it : nullptr;
}

}  // namespace

void SpawnTimelineInitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Rules_ = RuleLookups(GetWorld());
}

void SpawnTimelineInitSystem::OnUpdate() {
    auto& world = GetWorld();
    const Entity tagged = world.GetSingletonEntity<SpawnTimelineInitTag>();
    if (tagged.IsNull()) return;
    auto* tag = world.TryGetComponent<SpawnTimelineInitTag>(tagged);
    if (tag == nullptr) return;
    // Unscaled and also while paused: the build is a fixed time after the battle opens.
    if (tag->Timer <= kBuildDelay) {
        tag->Timer += DeltaTime();
        return;
    }
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    Build(*global, world.GetSingletonEntity<LocalPlayerTag>(), Commands());
}

void SpawnTimelineInitSystem::Build(GlobalAspect& global, Entity hero, platform::ecs::CommandBuffer& cmd) {
    const auto mission = app::MissionDeploy::GetDeploy(global.MissionId());
    const auto pools = app::SpawnMonsterPoolDeploy::GetTable();
    const Json* missionPool = pools ? PoolRow(*pools, global.MissionId()) : nullptr;
    if (!mission || missionPool == nullptr) {
        app::Dbg::LogError("SpawnMonster/Pool.tab中找不到关卡ID:{0}, 没配置?", global.MissionId());
        return;
    }
    cmd.RemoveComponent<SpawnTimelineInitTag>(global.Entity);

    Totals totals;
    int32_t idSeq = 0;
    const auto timeline = mission->GetSpawnTimeLine();
    float start = 0;
    float firstHp = 1;
    float firstSpeed = 1;
    bool firstRow = true;
    for (const auto& row : timeline) {
        if (!row) continue;
        if (firstRow) {
            firstHp = row->Hp;
            firstSpeed = row->Speed;
            firstRow = false;
        }
        const std::vector<int32_t> pool = GetNormalPool(global, *row, *pools);
        const auto next = timeline.GetSection(row->id + 1);
        const float duration = static_cast<float>((next ? next->Sec : mission->Time) - row->Sec);
        const float factor = BuffHelper::GetBuffAddFactor(hero, app::BuffType::MissionBuff_MonsterCount, 1, 0, 0,
                                                          false, Rules_);
        const int32_t repeats = app::MathHelper::ToInt(1.0 + static_cast<double>(factor));
        for (int32_t n = 0; n < repeats; ++n) {
            const std::pair<int32_t, const std::vector<int32_t>*> groups[] = {{row->Count1, &row->MonsterIdIndex1},
                                                                               {row->Count2, &row->MonsterIdIndex2}};
            for (const auto& [count, index] : groups) {
                if (count <= 0 || index->empty()) continue;
                int32_t dropExp = 0;
                int32_t dropGold = 0;
                CreateNormalMonster(global, count, *index, pool, *row, *mission, cmd, idSeq, start, duration, dropExp,
                                    dropGold);
                totals.Normal += count;
                totals.DropExp += dropExp;
                totals.DropGold += dropGold;
            }
        }
        start += duration;
        // A battle resumed well past a row does not replay its set pieces.
        if (global.MissionTime() > static_cast<float>(row->Sec) + 2) continue;
        for (const int32_t templateId : row->DefaultTemplate)
            DoTemplate(global, cmd, templateId, *missionPool, *mission, static_cast<float>(row->Sec), row->Hp, hero,
                       idSeq, totals);
    }
    AddRestoredMonsters(global, *mission, cmd, idSeq, firstHp, firstSpeed, totals);

    app::Dbg::Log("### boss数量:{0}", totals.Boss);
    global.SetTotalBossCount(totals.Boss);
    global.SetSpawnInited(true);
}

void SpawnTimelineInitSystem::AddRestoredMonsters(GlobalAspect& global, const app::MissionDeploy& mission,
                                                  platform::ecs::CommandBuffer& cmd, int32_t& idSeq, float hp,
                                                  float speed, Totals& totals) {
    const DropValues drops{Param(kNormalExpProb), Param(kNormalExpFactor), Param(kNormalGoldProb),
                           Param(kNormalGoldFactor)};
    const float atk = Param(kNormalAtk);
    const float distance = Param(kNormalDistance);
    // Brought back a quarter second apart so a resumed battle does not drop them all at once.
    int32_t j = 0;
    for (const app::TSMonsterInfo& info : app::FightData::MonsterList) {
        if (info.Count < 1) continue;
        if (info.Type == app::ECreatureType::Boss)
            totals.Boss += info.Count;
        else
            totals.Normal += info.Count;
        const std::vector<int32_t> ids{info.MonsterId};
        for (int32_t c = 0; c < info.Count; ++c, ++j) {
            bool dropExp = false;
            bool dropGold = false;
            Entity spawn;
            SpawnMonsterProperties p = CreateSpawnPoint(
                global, info.Type, app::ESpawnMode::RandomPoint, cmd, idSeq, {}, ids,
                global.MissionTime() + 0.25f * static_cast<float>(j), hp, atk, speed, drops, dropExp, dropGold, spawn);
            p.ReadyCount = 1;
            SpawnMonsterPoint& point = p.PointData;
            point.Shape = GetShape(global, mission, distance, point.Width, point.Height, point.OverDist);
            point.TotalCount = 1;
            point.RandomRange = 0.5f;
            point.TimeInterval = 100;
            cmd.AddComponent(spawn, std::move(p));
            if (dropExp) totals.DropExp += 1;
            if (dropGold) totals.DropGold += 1;
        }
    }
}

void SpawnTimelineInitSystem::DoTemplate(GlobalAspect& global, platform::ecs::CommandBuffer& cmd, int32_t templateId,
                                         const Json& missionPool, const app::MissionDeploy& mission, float startSec,
                                         float baseHp, Entity hero, int32_t& idSeq, Totals& totals) {
    const auto tpl = app::SpawnTemplateDeploy::GetDeploy(templateId);
    if (!tpl) {
        app::Dbg::LogError("missing spawn template, id: {0}", templateId);
        return;
    }
    // Only bosses are played so far; the other kinds make nothing yet.
    if (tpl->API != app::ESpawnTemplate::Boss) return;
    if (tpl->PoolName.empty()) return;
    const auto ids = app::SpawnMonsterPoolDeploy::GetColumn(missionPool, tpl->PoolName);
    if (!ids) return;
    int32_t waves = tpl->Wave;
    if (waves == -1)
        waves = tpl->Interval != 0
                    ? app::MathHelper::ToInt(std::ceil(static_cast<double>(mission.Time) / tpl->Interval))
                    : 1;
    waves = waves < 1 ? 1 : waves;
    MonsterMoveConfig move{tpl->MoveMode,   tpl->MoveParam1, tpl->MoveParam2, tpl->MoveParam3,
                           tpl->MoveParam4, tpl->MoveParam5, tpl->MoveParam6};
    const DropValues drops{Param(13), Param(14), Param(15), Param(16)};
    const float atk = Param(11);
    const float factor =
        BuffHelper::GetBuffAddFactor(hero, app::BuffType::MissionBuff_MonsterCount, 3, 0, 0, false, Rules_);
    const int32_t m = app::MathHelper::ToInt(1.0 + static_cast<double>(factor));
    for (int32_t k = 0; k < waves; ++k) {
        const float t = startSec + tpl->Interval * static_cast<float>(k);
        for (int32_t i = 0; i < m; ++i) {
            bool dropExp = false;
            bool dropGold = false;
            Entity spawn;
            SpawnMonsterProperties p =
                CreateSpawnPoint(global, app::ECreatureType::Boss, app::ESpawnMode::RandomPoint, cmd, idSeq, {}, *ids,
                                 t, tpl->HpFac * baseHp, atk, 1.0f, drops, dropExp, dropGold, spawn);
            const float x = (m % 2 == 1 && i == 0) ? 0.0f : (i % 2 == 0 ? -3.0f : 3.0f);
            p.ForceBornPos = platform::engine::float3(x, 0, 0);
            p.MoveConfig = move;
            SpawnMonsterPoint& point = p.PointData;
            point.Shape = GetShape(global, mission, 100, point.Width, point.Height, point.OverDist);
            point.TotalCount = 1;
            point.RandomRange = 0.5f;
            point.TimeInterval = 100;
            cmd.AddComponent(spawn, std::move(p));
            if (dropExp) totals.DropExp += 1;
            if (dropGold) totals.DropGold += 1;
            totals.Boss += 1;
        }
    }
}

std::vector<int32_t> SpawnTimelineInitSystem::GetNormalPool(GlobalAspect& global, const app::SpawnTimelineDeploy& row,
                                                            const Json& pools) {
    int32_t id = global.MissionId();
    if (!row.RandomNormalPool.empty())
        id = row.RandomNormalPool[global.Random->NextIndex(static_cast<uint32_t>(row.RandomNormalPool.size()))];
    const Json* poolRow = PoolRow(pools, id);
    if (poolRow == nullptr) return {};
    auto normal = app::SpawnMonsterPoolDeploy::GetColumn(*poolRow, "Normal");
    return normal ? std::move(*normal) : std::vector<int32_t>{};
}

app::ESpawnShape SpawnTimelineInitSystem::GetShape(const GlobalAspect& global, const app::MissionDeploy& mission,
                                                   float distance, float& width, float& height, float& overDist) {
    const int32_t w = global.MapWidth();
    const int32_t h = global.MapHeight();
    const float chunk = mission.MapChunkSize;
    if (w >= 1 && h <= 0) {
        width = chunk * static_cast<float>(w);
        height = 2 * distance;
        overDist = height + 0.5f;
        return app::ESpawnShape::Vert;
    }
    if (h >= 1 && w <= 0) {
        width = 2 * distance;
        height = chunk * static_cast<float>(h);
        overDist = width + 0.5f;
        return app::ESpawnShape::Horiz;
    }
    if (w >= 1 && h >= 1) {
        width = chunk * static_cast<float>(w) * 0.9f;
        height = chunk * static_cast<float>(h) * 0.9f;
        overDist = width + 0.5f;
        return app::ESpawnShape::Rectangle;
    }
    width = distance * 0.5f;
    height = distance;
    overDist = distance + 0.5f;
    return app::ESpawnShape::Ellipse;
}

SpawnMonsterProperties SpawnTimelineInitSystem::CreateSpawnPoint(
    GlobalAspect& global, app::ECreatureType monsterType, app::ESpawnMode mode, platform::ecs::CommandBuffer& cmd,
    int32_t& idSeq, const std::vector<int32_t>& monsterIdx, const std::vector<int32_t>& monsterIdList, float sec,
    float hp, float atk, float speed, const DropValues& drops, bool& dropExp, bool& dropGold, Entity& spawnEntity) {
    spawnEntity = cmd.Instantiate(global.Empty());
    SpawnMonsterProperties p;
    p.Id = ++idSeq;
    p.Hp = hp;
    p.Atk = atk;
    p.SpeedFac = speed > 0 ? speed - 1 : 0;
    p.Team = ETeamId::Monster;
    p.ExpDropProb = drops.ExpDropProb;
    p.GoldDropProb = drops.GoldDropProb;
    p.ExpFactor = drops.ExpDropProb > 0 ? drops.ExpFactor / drops.ExpDropProb : drops.ExpFactor;
    p.GoldFactor = drops.GoldDropProb > 0 ? drops.GoldFactor / drops.GoldDropProb : drops.GoldFactor;
    p.Mode = mode;
    p.StartTime = sec;
    p.MonsterType = monsterType;
    dropExp = drops.ExpDropProb > 0;
    dropGold = drops.GoldDropProb > 0;
    if (monsterIdList.empty()) return p;
    if (monsterIdx.empty()) {
        p.MonsterId = monsterIdList;
        return p;
    }
    p.MonsterId.reserve(monsterIdx.size());
    // A position outside the pool takes its first id rather than reading past it.
    for (const int32_t i : monsterIdx) {
        const bool inside = i >= 0 && static_cast<size_t>(i) < monsterIdList.size();
        p.MonsterId.push_back(monsterIdList[inside ? static_cast<size_t>(i) : 0]);
    }
    return p;
}

void SpawnTimelineInitSystem::CreateNormalMonster(GlobalAspect& global, int32_t count,
                                                  const std::vector<int32_t>& monsterIndex,
                                                  const std::vector<int32_t>& monsterIdList,
                                                  const app::SpawnTimelineDeploy& row,
                                                  const app::MissionDeploy& mission, platform::ecs::CommandBuffer& cmd,
                                                  int32_t& idSeq, float startSec, float sec, int32_t& dropExpCount,
                                                  int32_t& dropGoldCount) {
    dropExpCount = 0;
    dropGoldCount = 0;
    float f = global.TimeFactor() > 0 ? global.TimeFactor() : 1;
    const float now = global.MissionTime();
    // A window already passed makes nothing; its entity is not even recorded.
    if (now > startSec + sec) return;
    const DropValues drops{Param(kNormalExpProb), Param(kNormalExpFactor), Param(kNormalGoldProb),
                           Param(kNormalGoldFactor)};
    bool dropExp = false;
    bool dropGold = false;
    Entity spawn;
    SpawnMonsterProperties p =
        CreateSpawnPoint(global, app::ECreatureType::Small, app::ESpawnMode::Linear, cmd, idSeq, monsterIndex,
                         monsterIdList, startSec, row.Hp, Param(kNormalAtk), row.Speed, drops, dropExp, dropGold, spawn);
    if (startSec < now) f *= (startSec + sec - now) / sec;

    SpawnLinear& l = p.LinearData;
    l.Shape = GetShape(global, mission, Param(kNormalDistance), l.Width, l.Height, l.OverDist);
    l.RandomRange = 0.3f;
    if (row.WaveInterval > 0) {
        l.WaveCount = app::MathHelper::ToInt(std::ceil(static_cast<double>(f * sec / row.WaveInterval))) - 1;
        // No wave at all gives no count per wave rather than a division by zero.
        l.StartCount = l.WaveCount != 0
                           ? app::MathHelper::ToInt(std::ceil(static_cast<double>(f * static_cast<float>(count) /
                                                                                 static_cast<float>(l.WaveCount))))
                           : 0;
        l.TotalSec = f * sec - row.WaveInterval;
    } else {
        l.WaveCount = app::MathHelper::ToInt(std::ceil(static_cast<double>(f * static_cast<float>(count))));
        l.StartCount = 1;
        l.TotalSec = f * sec;
    }
    l.EndCount = l.StartCount;
    l.StartHp = 1;
    l.EndHp = 1;
    l.HpWaveCount = 1;
    p.TimelineId = row.id;
    cmd.AddComponent(spawn, std::move(p));
    dropExpCount = dropExp ? count : 0;
    dropGoldCount = dropGold ? count : 0;
}

float SpawnTimelineInitSystem::Param(int32_t id) {
    const auto row = app::SpawnTimelineParam::GetDeploy(id);
    if (!row) {
        app::Dbg::LogError("missing spawn timeline parameter, id: {0}", id);
        return 0;
    }
    return row->value;
}

}  // namespace battle
