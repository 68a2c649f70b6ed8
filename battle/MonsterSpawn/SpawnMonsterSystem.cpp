/*
 * Plays the spawn records: each update visits those whose start has come and makes monsters as
 * their mode says. OnUpdate passes Gate first, then finds the hero's position and hands each
 * record to the method for its mode. RandomPoint, Linear and LinearGroup work over many updates
 * and keep their progress in the record itself, while the other modes act once and queue the
 * record for destruction. Monsters are created through the command buffer from the mission's base
 * properties, scaled by the record.
 */
#include "battle/MonsterSpawn/SpawnMonsterSystem.h"

#include "app/Debug/Dbg.h"
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Utility/MathHelper.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Monster/MonsterTeleportData.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/engine/Float4x4.h"

namespace battle {

using platform::ecs::Entity;
using platform::engine::float3;

namespace {

// The list must not be empty, as an index is drawn from its size; each caller checks that first
// and logs or returns.
int32_t DrawMonsterId(GlobalAspect& global, const std::vector<int32_t>& ids) {
    return ids[global.Random->NextIndex(static_cast<uint32_t>(ids.size()))];
}

// Attack and hp multiply the mission's base values, while speed is added: base 1 with a record
// value of 0.2 gives 1.2. The hp factor is a separate argument because the linear modes raise it
// as they go on, without touching the record's Hp.
app::FightProps MonsterFightProps(const GlobalAspect& global, const SpawnMonsterProperties& r, float hpFactor,
                                  bool withSpawnSpeed) {
    app::FightProps p = global.MonsterProps();
    p.Atk = p.Atk * r.Atk;
    p.Hp = p.Hp * hpFactor;
    if (withSpawnSpeed) p.SpeedFac = p.SpeedFac + r.SpeedFac;
    return p;
}

// Returns the null entity when the factory makes nothing, and then attaches nothing. Teleport data
// goes only to monsters whose OverDist is above 0.
Entity MakeMonster(GlobalAspect& global, const CacheAspect& cache, int32_t monsterId,
                   const SpawnMonsterProperties& r, const app::FightProps& props, float3 bornPos, float3 centerPos,
                   const MonsterTeleportData& teleport, platform::ecs::CommandBuffer& cmd) {
    const Entity monster =
        FactoryHelper::CreateMonster(global, cache, monsterId, r, Entity::Null(), props, r.Team, bornPos, centerPos,
                                     cmd, app::ESide::Up, 0, 0, 0, 0, app::ECreatureType::None, 1.0f);
    if (monster.IsNull()) {
        app::Dbg::LogError("刷怪失败, 刷怪表ID:{0}", r.Id);
        return monster;
    }
    if (teleport.OverDist > 0) cmd.AddComponent(monster, teleport);
    return monster;
}

MonsterTeleportData TeleportOf(const SpawnMonsterPoint& p) {
    return {p.Shape, p.OverDist, p.Width, p.Height, p.RandomRange};
}
MonsterTeleportData TeleportOf(const SpawnLinear& l) {
    return {l.Shape, l.OverDist, l.Width, l.Height, l.RandomRange};
}
MonsterTeleportData TeleportOf(const SpawnLinearGroup& g) {
    return {g.Shape, g.OverDist, g.Width, g.Height, static_cast<float>(g.RandomRange)};
}

// Queues the record rather than removing it on the spot, so callers can go on reading it after
// this call.
void Destroy(GlobalAspect& global, Entity record) { global.EntityDestroyBuffer.Add(EntityDestroyBuffer{record}); }

}  // namespace

void SpawnMonsterSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Monsters_ = Query<const MonsterProperties>();
    Records_ = Query<SpawnMonsterProperties>();
}

// A closed gate stops the whole system: no record is visited, so wave timers stand still and
// notices and camera changes wait too.
bool SpawnMonsterSystem::Gate(const GlobalAspect& global) {
    if (global.InPause()) return false;
    const int32_t count = Monsters_.Count();
    // The counts are taken once per update, before any record is played. With a limit of 50 and 49
    // alive the gate is open, and a group of 20 made in that update is not cut short by it.
    if (count > MaxMonsters) return false;
    const int32_t limit = global.MissionParams().MonsterCountLimit;
    if (limit >= 1 && count >= limit) return false;
    // Every boss of the mission has appeared: the mission now waits for their deaths.
    if (global.TotalBossCount() >= 1 && global.RefreshedBossCount() >= global.TotalBossCount()) return false;
    return true;
}

void SpawnMonsterSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache || !Gate(*global)) return;

    const float dt = DeltaTime();
    const Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    float3 heroPos;
    // The world matrix comes first and the transform is the fallback; with neither, the hero is
    // taken to be at float3's default value.
    if (const auto* m = world.TryGetComponent<platform::ecs::WorldMatrix>(hero))
        heroPos = platform::engine::TranslationOf(m->Value);
    else if (const auto* t = world.TryGetComponent<platform::ecs::EntityTransform>(hero))
        heroPos = t->Position;

    const float now = global->MissionTime();
    Records_.ForEach([&](Entity e, SpawnMonsterProperties& record) {
        // A record is due when its start equals the clock. Until then its Timer does not run
        // either.
        if (record.StartTime > now) return;
        switch (record.Mode) {
            case app::ESpawnMode::RandomPoint: RandomPoint(record, *global, *cache, heroPos, dt); break;
            case app::ESpawnMode::RandomPointGroup: RandomPointGroup(e, record, *global, *cache, heroPos); break;
            case app::ESpawnMode::Formation: Formation(e, record, *global, *cache, heroPos); break;
            case app::ESpawnMode::Linear: Linear(record, *global, *cache, heroPos, dt); break;
            case app::ESpawnMode::LinearGroup: LinearGroup(e, record, *global, *cache, heroPos, dt); break;
            case app::ESpawnMode::UINotice:
                // Queued first and whether or not the hero has a UI buffer, so a notice that
                // cannot be shown is dropped instead of tried again.
                Destroy(*global, e);
                if (world.HasBuffer<UIUpdateBuffer>(hero))
                    Commands().AppendToBuffer(hero, UIUpdateBuffer{UIEventToTS::OnBattleNotice,
                                                                   static_cast<double>(record.NoticeId), 0, 0, 0});
                break;
            case app::ESpawnMode::FovChange:
                Destroy(*global, e);
                global->SetCameraFov(record.CameraFov);
                break;
            default: app::Dbg::LogError("配置了不存在的刷怪模式:{0}", static_cast<int32_t>(record.Mode)); break;
        }
    });
}

int64_t SpawnMonsterSystem::AtOnce(SpawnMonsterProperties& record, int64_t count) {
    // Counts of 0 or less pass through unchanged, and the callers' loops then make nothing.
    if (count <= MaxBurst) return count;
    // A record with many waves can be cut at each of them; the flag keeps it to one message.
    if (!record.BurstSaid) {
        record.BurstSaid = true;
        app::Dbg::LogError("spawn record {0} (timeline row {1}) makes {2} monsters at once; {3} are made", record.Id,
                           record.TimelineId, count, MaxBurst);
    }
    return MaxBurst;
}

float3 SpawnMonsterSystem::GetRingPosition(float3 centre, float spacing, int32_t index) {
    // Index 0 is the middle, 1 to 6 the first ring, 7 to 18 the second, 19 to 36 the third.
    if (index <= 0) return centre;
    // Ring j holds 6j places; find the ring and the place of `index` on it.
    int32_t ring = 1;
    int32_t rest = index - 1;
    // Index 8 starts with rest 7; taking off the 6 places of ring 1 leaves place 1 on ring 2,
    // which is 1 × 60 / 2 = 30 degrees.
    while (rest >= 6 * ring) {
        rest -= 6 * ring;
        ++ring;
    }
    // A ring of 6j places has a step of 60 / j degrees, which at a radius of j spacings keeps
    // neighbours about one spacing apart.
    const float angle =
        app::MathHelper::Radians(static_cast<float>(rest) * 60.0f / static_cast<float>(ring));
    const float reach = static_cast<float>(ring) * spacing;
    // Sine goes to x and cosine to y, so place 0 lies straight along +y. Index 8 ends up 1 spacing
    // along x and about 1.73 along y from the centre.
    return float3(centre.x + reach * std::sin(angle), centre.y + reach * std::cos(angle), centre.z);
}

void SpawnMonsterSystem::RandomPointGroup(Entity e, SpawnMonsterProperties& record, GlobalAspect& global,
                                          const CacheAspect& cache, float3 heroPos) {
    const SpawnMonsterPoint& p = record.PointData;
    // Queued before anything can fail, so a record without monster ids reports once and goes.
    Destroy(global, e);
    if (record.MonsterId.empty()) {
        app::Dbg::LogError("RandomPointGroup 刷怪配置中没有MonsterId, id: {0}", record.Id);
        return;
    }
    // One draw for the whole group: all its monsters are of the same kind, and they share the
    // centre as well.
    const int32_t id = DrawMonsterId(global, record.MonsterId);
    const float3 centre = CreatureHelper::GetRandomShapePosition(global.MapWidth(), global.MapHeight(), p.Shape,
                                                                 heroPos, *global.Random, p.Width, p.Height,
                                                                 p.RandomRange);
    const app::FightProps props = MonsterFightProps(global, record, record.Hp, true);
    const int64_t count = AtOnce(record, p.TotalCount);
    for (int32_t i = 0; i < count; ++i)
        MakeMonster(global, cache, id, record, props, GetRingPosition(centre, p.DistInterval, i), centre,
                    TeleportOf(p), Commands());
}

void SpawnMonsterSystem::Formation(Entity e, SpawnMonsterProperties& record, GlobalAspect& global,
                                   const CacheAspect& cache, float3 heroPos) {
    const SpawnMonsterFormation& f = record.FormationData;
    // One attempt per record, as in RandomPointGroup: an empty id list or an unsupported shape
    // also uses it up.
    Destroy(global, e);
    if (record.MonsterId.empty()) {
        app::Dbg::LogError("Formation 刷怪配置中没有MonsterId, id: {0}", record.Id);
        return;
    }
    const int32_t id = DrawMonsterId(global, record.MonsterId);
    const app::FightProps props = MonsterFightProps(global, record, record.Hp, true);
    auto& cmd = Commands();
    // The last two flags tell the rectangular shapes apart: Rectangle sets both, Horiz only the
    // second, Vert only the first.
    switch (f.Shape) {
        case app::ESpawnShape::Ellipse:
            CreatureHelper::SpawnFormationOval(global, cache, id, record, props, record.Team, heroPos, f, cmd);
            break;
        case app::ESpawnShape::Rectangle:
            CreatureHelper::SpawnFormationRect(global, cache, id, record, props, record.Team, heroPos, f, cmd, true,
                                               true);
            break;
        case app::ESpawnShape::Horiz:
            CreatureHelper::SpawnFormationRect(global, cache, id, record, props, record.Team, heroPos, f, cmd, false,
                                               true);
            break;
        case app::ESpawnShape::Vert:
            CreatureHelper::SpawnFormationRect(global, cache, id, record, props, record.Team, heroPos, f, cmd, true,
                                               false);
            break;
        default: app::Dbg::LogError("不支持的阵型Shape:{0}", static_cast<int32_t>(f.Shape)); break;
    }
}

void SpawnMonsterSystem::LinearGroup(Entity e, SpawnMonsterProperties& record, GlobalAspect& global,
                                     const CacheAspect& cache, float3 heroPos, float dt) {
    const SpawnLinearGroup& g = record.GroupLinearData;
    // A living boss suspends the record before its timer is touched, so the rest of the interval
    // is still to run after the boss is gone.
    if (global.CurrBossCount() >= 1) return;
    // Tested ahead of the timer, so after the last wave the record goes at its next visit without
    // waiting out another interval.
    if (record.CurrWaveId >= g.WaveCount) {
        Destroy(global, e);
        return;
    }
    // The visit that brings the timer to 0 or below still returns; the wave comes at the next one.
    // A new record has Timer 0 and plays its first wave at once.
    if (record.Timer > 0) {
        record.Timer -= dt;
        return;
    }
    if (record.MonsterId.empty()) {
        app::Dbg::LogError("LinearGroup 刷怪配置中没有MonsterId, id: {0}", record.Id);
        return;
    }
    const int32_t w = record.CurrWaveId;
    record.CurrWaveId = w + 1;
    record.Timer = g.TimeInterval;
    const int32_t id = DrawMonsterId(global, record.MonsterId);
    const float3 centre =
        CreatureHelper::GetRandomShapePosition(global.MapWidth(), global.MapHeight(), g.Shape, heroPos, *global.Random,
                                               g.Width, g.Height, static_cast<float>(g.RandomRange));
    // In 64 bits: table values may be anything, and a wrapped count must not turn into a huge one.
    const int64_t k = static_cast<int64_t>(g.StartCount) + static_cast<int64_t>(g.IntervalAddCount) * w;
    // w counts from 0, so the first wave has the plain values. With StartCount 5, IntervalAddCount
    // 2, Hp 100 and IntervalAddHp 20, the wave with w = 3 has 11 monsters at a factor of 160.
    const float hp = record.Hp + static_cast<float>(static_cast<int64_t>(g.IntervalAddHp) * w);
    const app::FightProps props = MonsterFightProps(global, record, hp, true);
    const int64_t count = AtOnce(record, k);
    for (int32_t i = 0; i < count; ++i)
        MakeMonster(global, cache, id, record, props, GetRingPosition(centre, g.DistInterval, i), centre,
                    TeleportOf(g), Commands());
}

float3 SpawnMonsterSystem::GetBornPos(GlobalAspect& global, const MonsterConfig& row, bool isBoss,
                                      app::ESpawnShape shape, float3 heroPos, float3 forceBornPos, float width,
                                      float height, float randomRange) {
    // Ordinary monsters get a random place on the shape around the hero; everything after this is
    // for bosses, whose place is fixed.
    if (!isBoss)
        return CreatureHelper::GetRandomShapePosition(global.MapWidth(), global.MapHeight(), shape, heroPos,
                                                      *global.Random, width, height, randomRange);
    float x = heroPos.x;
    float y = heroPos.y;
    // An axis with a map size of 1 or more is bounded, and there the boss stands relative to 0
    // instead of the hero. With width 20, height 0, hero at (5, 30), forced position (0, 8) and
    // offset 2, it appears at (0, 40).
    const bool limitedW = global.MapWidth() >= 1;
    const bool limitedH = global.MapHeight() >= 1;
    if (limitedW) x = 0;
    if (limitedH) y = 0;
    return float3(forceBornPos.x + x, forceBornPos.y + y + row.BossBornOffsetY, heroPos.z + forceBornPos.z);
}

void SpawnMonsterSystem::RandomPoint(SpawnMonsterProperties& record, GlobalAspect& global,
                                     const CacheAspect& cache, float3 heroPos, float dt) {
    const SpawnMonsterPoint& p = record.PointData;
    // A finished record is flagged, not destroyed here, as its AliveCount still stands for living
    // monsters.
    if (record.RefreshedCount >= p.TotalCount) {
        record.RefreshFinished = true;
        return;
    }
    if (record.Timer > 0) {
        record.Timer -= dt;
        return;
    }
    if (record.MonsterId.empty()) {
        app::Dbg::LogError("RandomPoint 刷怪配置中没有MonsterId, id: {0}", record.Id);
        return;
    }
    const int32_t id = DrawMonsterId(global, record.MonsterId);
    MonsterConfig row;
    // Looked up before any counter or the timer changes, so an unknown id uses up nothing and the
    // next update draws again.
    if (!cache.GetMonsterConfig(id, row)) {
        app::Dbg::LogError("spawn monster error, monsterId不存在:{0}", id);
        return;
    }
    // At most one monster per visit, even with an interval of 0; TotalCount is worked off over as
    // many updates.
    record.Timer = p.TimeInterval;
    record.RefreshedCount += 1;
    record.AliveCount += 1;
    // The promised monster now stands in AliveCount. The dynamic top-up adds both counts, so
    // leaving this at 1 would make it see one monster too many.
    record.ReadyCount = 0;
    if (CreatureHelper::IsDynamicMonster(row.CollisionType)) record.DynamicAliveCount += 1;
    const float3 pos = GetBornPos(global, row, record.MonsterType == app::ECreatureType::Boss, p.Shape, heroPos,
                                  record.ForceBornPos, p.Width, p.Height, p.RandomRange);
    MakeMonster(global, cache, id, record, MonsterFightProps(global, record, record.Hp, true), pos, pos,
                TeleportOf(p), Commands());
    // Finished at once: a record whose last monster dies before the next look would never go.
    if (record.RefreshedCount >= p.TotalCount) record.RefreshFinished = true;
}

void SpawnMonsterSystem::Linear(SpawnMonsterProperties& record, GlobalAspect& global, const CacheAspect& cache,
                                float3 heroPos, float dt) {
    SpawnLinear& l = record.LinearData;
    if (global.CurrBossCount() >= 1) return;
    // At the limit the record waits, timer included, until deaths bring AliveCount down. A limit
    // of 0 or less means no limit.
    if (l.MaxAliveLimit >= 1 && record.AliveCount >= l.MaxAliveLimit) return;
    // Monsters held back from a wave come out one per update, ahead of any new wave, and the wave
    // timer stands meanwhile.
    if (l.CachingCount >= 1) {
        SpawnLinearMonster(record, global, cache, heroPos, Commands());
        // Counted down even when the draw found no config, so a bad id cannot hold the record here
        // for good.
        l.CachingCount -= 1;
        // The last wave may leave monsters held back; the record is finished only when the last of
        // these has had its turn.
        if (l.CachingCount == 0 && record.CurrWaveId >= l.WaveCount) record.RefreshFinished = true;
        return;
    }
    if (record.CurrWaveId >= l.WaveCount) {
        record.RefreshFinished = true;
        return;
    }
    if (record.Timer > 0) {
        record.Timer -= dt;
        return;
    }
    if (record.MonsterId.empty()) {
        app::Dbg::LogError("Linear 刷怪配置中没有MonsterId, id: {0}", record.Id);
        return;
    }
    const int32_t w = record.CurrWaveId;
    record.CurrWaveId = w + 1;
    // WaveCount is at least 1 here, since CurrWaveId starts at 0 and was found below it. A
    // TotalSec of 60 over 4 waves gives 15 s between waves.
    record.Timer = l.TotalSec / static_cast<float>(l.WaveCount);
    int64_t k = static_cast<int64_t>(l.StartCount) + static_cast<int64_t>(l.CountInterval) * w;
    if (l.MaxAliveLimit >= 1 && record.AliveCount + k > l.MaxAliveLimit) {
        l.CachingCount = l.MaxAliveLimit;
        k -= l.MaxAliveLimit;
    }
    k = AtOnce(record, k);
    for (int64_t i = 0; i < k; ++i) SpawnLinearMonster(record, global, cache, heroPos, Commands());
    // While monsters are still held back the flag is left to the branch above that lets them out.
    if (record.CurrWaveId >= l.WaveCount && l.CachingCount == 0) record.RefreshFinished = true;
}

void SpawnMonsterSystem::SpawnLinearMonster(SpawnMonsterProperties& record, GlobalAspect& global,
                                            const CacheAspect& cache, float3 heroPos,
                                            platform::ecs::CommandBuffer& cmd) {
    const SpawnLinear& l = record.LinearData;
    // Monsters held back reach this point without passing Linear's own check of the list.
    if (record.MonsterId.empty()) return;
    const int32_t id = DrawMonsterId(global, record.MonsterId);
    MonsterConfig row;
    if (!cache.GetMonsterConfig(id, row)) {
        app::Dbg::LogError("SpawnLinearMonster error, monsterId 不存在:{0}", id);
        return;
    }
    // Read before the step below can raise it, so the monster that completes an hp step still has
    // the old hp.
    const int32_t v = record.CurrHpWaveId;
    record.RefreshedCount += 1;
    // With HpWaveNeedCount 10, HpInterval 50 and Hp 100, monsters 1 to 10 get 100 and the tenth
    // raises the step, so 11 to 20 get 150. The product is in 64 bits so that large table values
    // do not wrap.
    if (record.RefreshedCount >= (static_cast<int64_t>(v) + 1) * l.HpWaveNeedCount) record.CurrHpWaveId = v + 1;
    const float hp = record.Hp + static_cast<float>(static_cast<int64_t>(v) * l.HpInterval);
    record.AliveCount += 1;
    if (CreatureHelper::IsDynamicMonster(row.CollisionType)) record.DynamicAliveCount += 1;
    const float3 pos = GetBornPos(global, row, record.MonsterType == app::ECreatureType::Boss, l.Shape, heroPos,
                                  record.ForceBornPos, l.Width, l.Height, l.RandomRange);
    // Here a monster's config can refuse the record's speed change; the other modes in this system
    // apply it to every monster.
    MakeMonster(global, cache, id, record, MonsterFightProps(global, record, hp, !row.DisableSpawnSpeed), pos, pos,
                TeleportOf(l), cmd);
}

}  // namespace battle
