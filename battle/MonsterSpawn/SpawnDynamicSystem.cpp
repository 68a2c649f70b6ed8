/*
 * Keeps a timeline mission's field filled by writing extra spawn records rather than monsters.
 * OnUpdate finds the timeline row whose window holds the mission time, counts what the existing
 * records have standing or still to make, and turns the shortfall into RandomPoint records that
 * the spawner plays later. The running spawn id and the extra experience live in the global
 * aspect, so they are read and written back once per record.
 */
#include "battle/MonsterSpawn/SpawnDynamicSystem.h"

#include <algorithm>
#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Game/LevelDeploy.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/SpawnMonsterPoolDeploy.h"
#include "app/Game/SpawnTimelineDeploy.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/MonsterSpawn/SpawnTimelineInitSystem.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using platform::ecs::Entity;

namespace {

// Tuning values shared with the timeline's normal monsters: attack and spawn distance.
constexpr int32_t kNormalAtk = 1;
constexpr int32_t kNormalDistance = 7;
// A top-up monster carries experience often and little, never gold.
constexpr SpawnTimelineInitSystem::DropValues kTopUpDrops{0.1f, 0.5f, 0, 0.5f};
// The share of a level's experience that each top-up monster adds to what is still owed.
constexpr float kExtraExpShare = 0.3f;

}  // namespace

void SpawnDynamicSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Records_ = Query<const SpawnMonsterProperties>();
}

void SpawnDynamicSystem::OnUpdate() {
    auto& world = GetWorld();
    auto found = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!found) return;
    GlobalAspect& global = *found;
    const float t = global.MissionTime();
    if (!global.IsTimelineSpawn() || t <= global.DynamicSpawnStartTime() || t - PrevUpdateTime_ < CheckInterval)
        return;
    // Set before the content is looked up, so a check that finds no mission or no row also waits a
    // full interval.
    PrevUpdateTime_ = t;

    const auto mission = app::MissionDeploy::GetDeploy(global.MissionId());
    if (!mission) return;
    const auto timeline = mission->GetSpawnTimeLine();
    std::shared_ptr<const app::SpawnTimelineDeploy> row;
    int64_t window = 0;
    for (const auto& r : timeline) {
        if (!r) continue;
        const auto next = timeline.GetSection(r->id + 1);
        // The window is half-open: with rows at 0 and 60 s, t = 60 no longer belongs to the first.
        // A row with no successor at id + 1 has no end and so gets no top-up.
        if (next && static_cast<float>(r->Sec) <= t && t < static_cast<float>(next->Sec)) {
            row = r;
            window = static_cast<int64_t>(next->Sec) - r->Sec;
            break;
        }
    }
    if (!row) return;

    int64_t counted = 0;
    Records_.ForEach([&](const SpawnMonsterProperties& r) {
        counted += r.ReadyCount;
        // ReadyCount stands for a monster still to be made and AliveCount for those already made,
        // so one monster is not counted twice.
        if (r.TimelineId > 0 && t >= r.StartTime) counted += r.AliveCount;
    });
    if (window <= 0) return;
    const int64_t planned = static_cast<int64_t>(row->Count1) + row->Count2;
    const float d = static_cast<float>(window);
    const float c = static_cast<float>(planned);
    // Runs from 0 at the row's start to 3 at its end. With 60 planned in 60 s, 20 s in gives
    // progress 1 and a target of 6; with 3 counted, wanted becomes (6 - 3) × 4 = 12.
    const float progress = (t - static_cast<float>(row->Sec)) / (d / 3);
    const float target = c / d * 6 * progress;
    const float alive = static_cast<float>(counted);
    // A target of 0 or less adds nothing (and is not divided by).
    if (!(target > 0) || !(alive / target < 1)) return;
    const int32_t wanted = platform::engine::SaturatingCast<int32_t>(std::ceil((target - alive) * 4));
    app::Dbg::Log("动态补足小怪:{0} afterTimePercent:{1} curTime{2} totalTime:{3} curDeploy.Count:{4} curDeploy.Sec:{5}",
                  wanted, progress, t, window, planned, row->Sec);
    int32_t k = wanted;
    // What is cut off here is not carried over; the next check works out the shortfall afresh.
    if (k > MaxRecordsPerCheck) {
        app::Dbg::LogError("dynamic top-up wants {0} records at once; {1} are made", k, MaxRecordsPerCheck);
        k = MaxRecordsPerCheck;
    }

    const auto pools = app::SpawnMonsterPoolDeploy::GetTable();
    const std::vector<int32_t> pool =
        pools ? SpawnTimelineInitSystem::GetNormalPool(global, *row, *pools) : std::vector<int32_t>{};
    const std::vector<int32_t>& index = !row->MonsterIdIndex1.empty() ? row->MonsterIdIndex1 : row->MonsterIdIndex2;
    const auto level = app::LevelDeploy::GetDeploy(row->Level);
    const float atk = SpawnTimelineInitSystem::Param(kNormalAtk);
    const SpawnMonsterPoint point =
        SpawnTimelineInitSystem::CreateRandomPointData(global, *mission, SpawnTimelineInitSystem::Param(kNormalDistance));
    auto& cmd = Commands();
    for (int32_t i = 1; i <= k; ++i) {
        // c is above 0 here, since a planned count of 0 gives a target of 0 and has already
        // returned. With needExp 100 and 60 planned, each record adds 100 / 60 × 0.3 = 0.5.
        if (level) global.SetExtraExp(global.ExtraExp() + static_cast<float>(level->needExp) / c * kExtraExpShare);
        int32_t idSeq = global.DynamicSpawnId();
        bool dropExp = false;
        bool dropGold = false;
        Entity spawn;
        SpawnMonsterProperties p = SpawnTimelineInitSystem::CreateSpawnPoint(
            global, app::ECreatureType::Small, app::ESpawnMode::RandomPoint, cmd, idSeq, index, pool,
            t + RecordSpacing * static_cast<float>(i), row->Hp, atk, row->Speed, kTopUpDrops, dropExp, dropGold,
            spawn);
        p.PointData = point;
        // Promises one monster until RandomPoint makes it and clears the count; without this the
        // next check could order the same monster again.
        p.ReadyCount = 1;
        p.TimelineId = row->id;
        cmd.AddComponent(spawn, std::move(p));
        global.SetDynamicSpawnId(idSeq);
    }
}

}  // namespace battle
