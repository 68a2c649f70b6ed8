/*
 * Reads a mission's spawn table and writes a spawn record for each row it accepts, for the monster
 * spawner to play later. OnUpdate waits for the tag on the global entity, and Build removes that
 * tag once it has a table, so the work is done once. Each row passes CheckRow before MakeRecord
 * copies its common cells and FillMode translates Param1 to Param8, whose meaning depends on the
 * row's mode. With a high test monster id, a fence record goes out beside each row's own record.
 */
#include "battle/MonsterSpawn/SpawnMonsterInitialSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "app/Debug/Dbg.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/MonsterSpawnDeploy.h"
#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/engine/NumericCast.h"

namespace battle {

using app::MathHelper;
using platform::ecs::Entity;

namespace {

// A test boss is fenced in by a square of this monster, which dies with the boss's record.
constexpr int32_t kTestBossFrom = 3000;
constexpr int32_t kFenceMonsterId = 101;
constexpr float kFenceHp = 1000000;
constexpr float kFenceSide = 18;
constexpr float kFenceLifetime = 10000;
// A Linear record keeps its monsters within this distance of the hero.
constexpr float kLinearRandomRange = 2.0f;

// Turns a multiplier into the amount the spawner adds to the monster's speed factor: 1.2 becomes
// 0.2 and 0.8 becomes -0.2. A cell of 0 or less means no change.
float RowSpeed(float speedFac) { return speedFac > 0 ? speedFac - 1 : 0; }

// The cell's factor, 1 when not set, spread over the monsters that carry the drop.
float DropFactor(float cell, float prob) {
    // With cell 1 and probability 0.25 the factor is 4, so the average over all monsters stays
    // 0.25 × 4 = 1. A probability of 0 is not divided by.
    float f = cell <= 0 ? 1.0f : cell;
    if (prob > 0) f /= prob;
    return f;
}

// The braced lists below fill the mode structs by position, so their order must follow the field
// order in SpawnMonsterProperties.h. Only the struct of the row's own mode is filled; the others
// keep their defaults.
void FillMode(SpawnMonsterProperties& r, const app::MonsterSpawnDeploy& row, int32_t countLimit) {
    const double p[] = {row.Param1, row.Param2, row.Param3, row.Param4,
                        row.Param5, row.Param6, row.Param7, row.Param8};
    switch (row.Mode) {
        case app::ESpawnMode::RandomPoint:
            // A count limit of 1 or more takes the place of Param1 whichever is larger: a limit of
            // 10 with Param1 = 3 gives 10.
            r.PointData = {row.Shape,
                           countLimit >= 1 ? countLimit : MathHelper::ToInt(p[0]),
                           row.Width,
                           row.Height,
                           MathHelper::ToFloat(p[1]),
                           MathHelper::ToFloat(p[2]),
                           0,
                           row.OverDist};
            break;
        case app::ESpawnMode::RandomPointGroup:
            // The group is made in one go, so it has a spacing (Param2) but no time interval.
            r.PointData = {row.Shape, MathHelper::ToInt(p[0]), row.Width, row.Height, 0, 0, MathHelper::ToFloat(p[1]),
                           row.OverDist};
            break;
        case app::ESpawnMode::Formation: {
            // A split of 0 or less falls back to 1. Param4 is not read in this mode, and AutoSide
            // is set by Param5 being exactly 1.
            const float split = MathHelper::ToFloat(p[0]);
            r.FormationData = {row.Shape,
                               split > 0 ? split : 1.0f,
                               row.Width,
                               row.Height,
                               MathHelper::ToFloat(p[1]),
                               MathHelper::ToInt(p[4]) == 1,
                               MathHelper::ToInt(p[2])};
            break;
        }
        case app::ESpawnMode::Linear: {
            SpawnLinear& l = r.LinearData;
            l.Shape = row.Shape;
            l.Width = row.Width;
            l.Height = row.Height;
            l.OverDist = row.OverDist;
            l.RandomRange = kLinearRandomRange;
            l.MaxAliveLimit = MathHelper::ToInt(p[6]);
            l.TotalSec = MathHelper::ToFloat(p[0]);
            l.StartCount = MathHelper::ToInt(p[1]);
            l.EndCount = MathHelper::ToInt(p[2]);
            l.WaveCount = MathHelper::ToInt(p[3]);
            // Held in 64 bits so that the subtraction and n + 1 below cannot overflow for extreme
            // cells.
            const int64_t s = l.StartCount;
            const int64_t n = l.WaveCount;
            // Start 2, end 10 and 4 waves give a step of 2, which the spawner adds once per wave
            // already played: 2, 4, 6, 8.
            l.CountInterval = MathHelper::Round(static_cast<float>(l.EndCount - s) / static_cast<float>(n));
            l.StartHp = platform::engine::SaturatingCast<int32_t>(row.MonsterHp);
            l.EndHp = MathHelper::ToInt(p[4]);
            l.HpWaveCount = MathHelper::ToInt(p[5]);
            // From 100 to 500 hp over 4 hp waves is a step of 100. StartHp serves for this step;
            // the spawner itself starts from the record's Hp.
            l.HpInterval = MathHelper::Round(static_cast<float>(static_cast<int64_t>(l.EndHp) - l.StartHp) /
                                             static_cast<float>(l.HpWaveCount));
            // The n + 1 terms s + CountInterval × i in closed form: a huge wave count must not loop.
            const double total =
                n < 0 ? 0.0
                      : static_cast<double>(n + 1) * static_cast<double>(s) +
                            static_cast<double>(l.CountInterval) * static_cast<double>(n) *
                                static_cast<double>(n + 1) / 2.0;
            // With start 2, step 2 and n = 4 the total is 2 + 4 + 6 + 8 + 10 = 30; 2 hp waves then
            // give 30 / 3 = 10 monsters per hp step.
            l.HpWaveNeedCount = MathHelper::Round(static_cast<float>(total) /
                                                  static_cast<float>(static_cast<int64_t>(l.HpWaveCount) + 1));
            // Running state of the spawner rather than a table value: the monsters it is holding
            // back.
            l.CachingCount = 0;
            break;
        }
        case app::ESpawnMode::LinearGroup: {
            SpawnLinearGroup& g = r.GroupLinearData;
            g.Shape = row.Shape;
            g.Width = row.Width;
            g.Height = row.Height;
            g.OverDist = row.OverDist;
            g.RandomRange = 0;
            g.WaveCount = MathHelper::ToInt(p[0]);
            g.TimeInterval = MathHelper::ToFloat(p[1]);
            g.StartCount = MathHelper::ToInt(p[2]);
            g.IntervalAddCount = MathHelper::ToInt(p[3]);
            g.IntervalAddHp = MathHelper::ToInt(p[4]);
            g.DistInterval = MathHelper::ToFloat(p[5]);
            break;
        }
        case app::ESpawnMode::UINotice: r.NoticeId = static_cast<EBattleNotice>(MathHelper::ToInt(p[0])); break;
        case app::ESpawnMode::FovChange: r.CameraFov = MathHelper::ToFloat(p[0]); break;
        default: app::Dbg::LogError("配置了不存在的刷怪模式:{0}", static_cast<int32_t>(row.Mode)); break;
    }
}

// The fence hangs on the boss's record through DependSpawnId, which is the row's id, while its own
// Id is the one shared by all fences. StartTime 0 makes it due at once, whereas the boss still
// waits for its row's Delay. Its drop chances stay 0.
SpawnMonsterProperties MakeFence(const app::MonsterSpawnDeploy& row, int32_t id) {
    SpawnMonsterProperties f;
    f.Id = id;
    f.MonsterId = {kFenceMonsterId};
    f.Hp = kFenceHp;
    f.Atk = row.MonsterAtk;
    f.SpeedFac = RowSpeed(row.SpeedFac);
    f.Team = ETeamId::Monster;
    f.StartTime = 0;
    f.Mode = app::ESpawnMode::Formation;
    f.MonsterType = app::ECreatureType::Fence;
    f.FormationData = {app::ESpawnShape::Rectangle, 1.0f, kFenceSide, kFenceSide, kFenceLifetime, false, row.id};
    return f;
}

}  // namespace

void SpawnMonsterInitialSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
}

void SpawnMonsterInitialSystem::OnUpdate() {
    auto& world = GetWorld();
    const Entity global = world.GetSingletonEntity<GlobalInitialized>();
    if (global.IsNull() || !world.HasComponent<MonsterSpawnInitTag>(global)) return;
    auto aspect = GlobalAspect::TryGet(world, global);
    if (!aspect) return;
    Build(*aspect);
}

SpawnMonsterProperties SpawnMonsterInitialSystem::MakeRecord(const app::MonsterSpawnDeploy& row,
                                                             const app::MissionParams& params, float missionTime) {
    SpawnMonsterProperties r;
    r.Id = row.id;
    // Delay counts from the moment the records are built, not from mission time 0.
    r.StartTime = missionTime + row.Delay;
    // The spawner draws from this list by index, so an id entered in two columns stays in it
    // twice. Cells of 0 or less are unused; if all four are, the list is empty and the spawner
    // logs that instead of making a monster.
    if (params.TestMonsterId < 1) {
        for (const int32_t id : {row.MonsterId, row.MonsterId2, row.MonsterId3, row.MonsterId4})
            if (id > 0) r.MonsterId.push_back(id);
    } else {
        r.MonsterId = {params.TestMonsterId};
    }
    r.Hp = row.MonsterHp;
    r.Atk = row.MonsterAtk;
    r.SpeedFac = RowSpeed(row.SpeedFac);
    r.Team = ETeamId::Monster;
    r.Mode = row.Mode;
    r.ExpDropProb = row.ExpDropProb;
    r.ExpFactor = DropFactor(row.ExpFactor, row.ExpDropProb);
    r.GoldDropProb = row.GoldDropProb;
    r.GoldFactor = DropFactor(row.GoldFactor, row.GoldDropProb);
    // The comparison is strict, as in Build: id 3000 is still an ordinary test monster, 3001 is a
    // boss with a fence.
    if (params.TestMonsterId > kTestBossFrom) r.MonsterType = app::ECreatureType::Boss;
    FillMode(r, row, params.MonsterCountLimit);
    return r;
}

std::string SpawnMonsterInitialSystem::CheckRow(const app::MonsterSpawnDeploy& row) {
    // Counts of any size are played (the spawner bounds what one record makes at once); a cell
    // that is no number at all cannot be.
    const double params[] = {row.Param1, row.Param2, row.Param3, row.Param4,
                             row.Param5, row.Param6, row.Param7, row.Param8};
    // Tested after conversion to float, the form in which FillMode stores several of these cells.
    // The first bad cell is named, counted from 1 as in the table.
    for (size_t i = 0; i < std::size(params); ++i)
        if (!std::isfinite(MathHelper::ToFloat(params[i]))) return "Param" + std::to_string(i + 1) + " is out of range";
    return {};
}

void SpawnMonsterInitialSystem::Build(GlobalAspect& global) {
    const auto mission = app::MissionDeploy::GetDeploy(global.MissionId());
    const auto table = mission ? mission->GetSpawnTable() : app::TableT<app::MonsterSpawnDeploy>{};
    if (!table) {
        // The tag stays, so the fault is repeated every frame until the content is mended.
        app::Dbg::LogError("刷怪配置表为空(SpawnTab), missionId:{0}", global.MissionId());
        return;
    }
    auto& cmd = Commands();
    // Taken off only after the table was found; left on, it would let a later update build every
    // record a second time.
    cmd.RemoveComponent<MonsterSpawnInitTag>(global.Entity);
    const app::MissionParams params = global.MissionParams();
    const int32_t limit = params.MonsterCountLimit;
    const float now = global.MissionTime();
    // Fence monsters must count toward no record: their record's id is below every row's id and
    // below 0, the spawn id of monsters no record made.
    int32_t fenceId = 0;
    for (const auto& row : table)
        if (row) fenceId = std::min(fenceId, row->id);
    // Rows with ids 1 to 20 give -1; a lowest id of -5 gives -6. The smallest int32 is kept as it
    // is, because one less would overflow.
    fenceId = fenceId > std::numeric_limits<int32_t>::min() ? fenceId - 1 : fenceId;
    int32_t k = 0;
    for (const auto& row : table) {
        // Counts table positions, skipped rows included. With a limit of 5 and the first three
        // rows dropped by StartSec, only rows 4 and 5 can become records.
        ++k;
        if (!row) continue;
        if (params.StartSec > 0 && row->Delay < params.StartSec) continue;
        if (limit >= 1 && k > limit) break;
        if (const std::string fault = CheckRow(*row); !fault.empty()) {
            app::Dbg::LogError("spawn table {0}, row {1}: {2}; the row is not used", mission->SpawnTab, row->id,
                               fault);
            // One bad row costs only itself; the rows after it are still built.
            continue;
        }
        const Entity e = cmd.Instantiate(global.Empty());
        SpawnMonsterProperties record = MakeRecord(*row, params, now);
        if (params.TestMonsterId > kTestBossFrom) {
            const Entity fence = cmd.Instantiate(global.Empty());
            cmd.AddComponent(fence, MakeFence(*row, fenceId));
        }
        cmd.AddComponent(e, std::move(record));
    }
}

}  // namespace battle
