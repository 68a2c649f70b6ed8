/*
 * Builds the spawn schedule of a battle once, as entities that carry spawn records; it creates no
 * monsters itself. OnUpdate waits on the tag's timer, then Build walks the mission's timeline
 * rows: each row gives records for its normal monsters and, unless its time is well past, for its
 * templates, and the monsters saved in FightData follow. Records go into the command buffer, while
 * a running id and the Totals are passed by reference through the helpers. The totals must be
 * complete before Build derives the average drops and drop positions from them, so those steps
 * come last. Tuning values come from Param, in blocks of ids per template kind.
 */
#include "battle/MonsterSpawn/SpawnTimelineInitSystem.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "app/Debug/Dbg.h"
#include "app/Game/FightData.h"
#include "app/Game/MissionDeploy.h"
#include "app/Game/SpawnMonsterPoolDeploy.h"
#include "app/Game/SpawnTemplateDeploy.h"
#include "app/Game/SpawnTimelineDeploy.h"
#include "app/Game/SpawnTimelineParam.h"
#include "app/Utility/MathHelper.h"
#include "platform/engine/NumericCast.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/MonsterSpawn/SpawnInitTags.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/CreatureHelper.h"
#include "platform/engine/EngineRandom.h"
#include "battle/rules/BuffHelper.h"

namespace battle {

using platform::ecs::Entity;
using platform::reflect::Json;

namespace {

// Parameter ids of the normal monsters' block.
constexpr int32_t kNormalAtk = 1;
// These ids are the offsets ReadKind adds to a template block's base, so the normal monsters'
// block is laid out like a block with base 0. Moving one of them here without changing ReadKind
// would make the two readings disagree for Normal templates.
constexpr int32_t kNormalExpProb = 3;
constexpr int32_t kNormalExpFactor = 4;
constexpr int32_t kNormalGoldProb = 5;
constexpr int32_t kNormalGoldFactor = 6;
constexpr int32_t kNormalDistance = 7;

// The build waits until the tag's timer has passed this many seconds.
constexpr float kBuildDelay = 1.0f;

// Rows are keyed by the decimal text of the id, so id 12 is looked up as "12". A table that is not
// an object and a missing id both give null. The result points into `pools`, so it is valid only
// while that table lives; Build keeps its own handle to the table for as long as it uses the row.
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
    // If either aspect is not there yet, nothing is changed: the tag stays and its timer is
    // already past the delay, so the next update tries again at once.
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache) return;
    Build(*global, *cache, world.GetSingletonEntity<LocalPlayerTag>(), Commands());
}

// Order matters here: the configuration is checked first, then the tag is dropped, then all
// records are made, and only then are the values that need final totals computed. A missing
// mission or pool row returns before the tag is removed, so the spawn-inited flag is not set.
void SpawnTimelineInitSystem::Build(GlobalAspect& global, const CacheAspect& cache, Entity hero,
                                    platform::ecs::CommandBuffer& cmd) {
    const auto mission = app::MissionDeploy::GetDeploy(global.MissionId());
    const auto pools = app::SpawnMonsterPoolDeploy::GetTable();
    const Json* missionPool = pools ? PoolRow(*pools, global.MissionId()) : nullptr;
    if (!mission || missionPool == nullptr) {
        app::Dbg::LogError("SpawnMonster/Pool.tab中找不到关卡ID:{0}, 没配置?", global.MissionId());
        return;
    }
    // Removing the tag is what makes the build happen once. The tag has to sit on the global
    // entity for this to work, since OnUpdate finds it by its type but it is removed from that
    // entity.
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
        // Hp and speed of the first non-null row are kept for the monsters restored after the
        // loop, which belong to no row. With no rows at all both stay at 1.
        if (firstRow) {
            firstHp = row->Hp;
            firstSpeed = row->Speed;
            firstRow = false;
        }
        const std::vector<int32_t> pool = GetNormalPool(global, *row, *pools);
        // A row lasts until the row with the next id begins, or until the mission's end if there
        // is none, so ids must be consecutive. With rows at 0 and 60 and a mission Time of 150 the
        // durations are 60 and 90. Normal monsters start at the running sum of durations, here 0
        // and 60, while templates use the row's own Sec.
        const auto next = timeline.GetSection(row->id + 1);
        const float duration = static_cast<float>((next ? next->Sec : mission->Time) - row->Sec);
        const float factor = BuffHelper::GetBuffAddFactor(hero, app::BuffType::MissionBuff_MonsterCount, 1, 0, 0,
                                                          false, Rules_);
        // The buff multiplies whole groups rather than the count in a record: a factor of 0 gives
        // one pass, 1 gives two, and -1 gives none, which leaves the row without normal monsters
        // but still runs its templates.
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
        const float sec = static_cast<float>(row->Sec);
        // The row's fixed templates come first, then those bought with its Score. Both kinds start
        // at the row's Sec and take its Hp and Speed as their base values.
        for (const int32_t templateId : row->DefaultTemplate)
            DoTemplate(global, cache, cmd, templateId, *missionPool, *mission, sec, row->Hp, row->Speed, hero, idSeq,
                       totals);
        if (row->Score > 0)
            for (const app::SpawnTemplateDeploy* t :
                 ChooseByScore(global.MissionId(), row->Score, app::SpawnTemplateDeploy::GetTableRows()))
                DoTemplate(global, cache, cmd, t->id, *missionPool, *mission, sec, row->Hp, row->Speed, hero, idSeq,
                           totals);
    }
    // Restored monsters must be added before the averages and drop positions below, because they
    // raise the same totals.
    AddRestoredMonsters(global, *mission, cmd, idSeq, firstHp, firstSpeed, totals);

    // No monster with a drop gives an average of 0 rather than a division by zero.
    if (global.DynamicExpEnable()) {
        // The divisor counts monsters able to drop, not expected drops; CreateSpawnPoint has
        // already divided the factor by the probability to make up for that. With 600 experience
        // to hand out and 300 such monsters the average is 2.
        const float avg =
            totals.DropExp > 0 ? static_cast<float>(global.TotalExp()) / static_cast<float>(totals.DropExp) : 0;
        global.SetAvgExp(avg);
        app::Dbg::Log("[动态经验] 平均掉落:{0} 总数:{1}", avg, global.TotalExp());
    }
    if (global.DynamicGoldEnable()) {
        const float avg =
            totals.DropGold > 0 ? static_cast<float>(global.TotalGold()) / static_cast<float>(totals.DropGold) : 0;
        global.SetAvgGold(avg);
        app::Dbg::Log("[动态金币] 平均掉落:{0} 总数:{1}", avg, global.TotalGold());
    }

    OrderDrops(global, global.NormalDropItems, totals.Normal, "小怪掉落物品 顺位:{0}");
    app::Dbg::Log("### boss数量:{0}", totals.Boss);
    global.SetTotalBossCount(totals.Boss);
    OrderDrops(global, global.BossDropItems, totals.Boss, "Boss掉落物品 顺位:{0}");
    // Set last, when the averages, the boss count and the drop positions are all in place, so
    // whoever waits for this flag finds them filled in.
    global.SetSpawnInited(true);
}

// Spreads the items over `count` monsters by cutting them into equal slices and drawing one
// position inside each. For 100 monsters and 4 items a slice is 25 wide, and item 1 with a draw of
// 0.4 lands on 25 + 10 = 35. Positions never decrease with the item's place in the buffer. With
// fewer monsters than items several items can share a position, and with none all get 0. The early
// return for an empty buffer also avoids dividing by zero.
template <class T>
void SpawnTimelineInitSystem::OrderDrops(GlobalAspect& global, platform::ecs::DynamicBuffer<T>& items, int32_t count,
                                         const char* logText) {
    const int32_t n = items.Length();
    if (n < 1) return;
    const float step = static_cast<float>(count) / static_cast<float>(n);
    for (int32_t i = 0; i < n; ++i) {
        const float u = global.Random->NextFloat();
        const int32_t index = platform::engine::SaturatingCast<int32_t>(static_cast<float>(i) * step + step * u);
        items[i].Index = index;
        app::Dbg::Log(std::string_view(logText), index);
    }
}

// Gives each saved monster a record of its own with a total of one, so a saved entry with Count 5
// becomes five records. They use the tuning values of the normal block whatever their creature
// type; the type only decides whether they count as bosses or as normal monsters.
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
        // A list of one id, passed with an empty index list, makes CreateSpawnPoint take it as it
        // is, so the record can only bring back this very monster.
        const std::vector<int32_t> ids{info.MonsterId};
        for (int32_t c = 0; c < info.Count; ++c, ++j) {
            bool dropExp = false;
            bool dropGold = false;
            Entity spawn;
            // `j` runs on across entries instead of restarting with each one, so two entries never
            // share start times. At mission time 120 the fourth monster overall, with j = 3,
            // starts at 120.75.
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

namespace {

// The tuning values of one template kind: ids base + 1 (attack), base + 3 to base + 6 (drops)
// and base + 7 (distance).
struct KindParams {
    float Atk = 0;
    SpawnTimelineInitSystem::DropValues Drops;
    float Distance = 0;
};

// Param logs an error for an id without a row, so the distance is read only for kinds that use it;
// otherwise it stays 0.
KindParams ReadKind(int32_t base, bool withDistance) {
    KindParams k;
    k.Atk = SpawnTimelineInitSystem::Param(base + 1);
    k.Drops = {SpawnTimelineInitSystem::Param(base + 3), SpawnTimelineInitSystem::Param(base + 4),
               SpawnTimelineInitSystem::Param(base + 5), SpawnTimelineInitSystem::Param(base + 6)};
    if (withDistance) k.Distance = SpawnTimelineInitSystem::Param(base + 7);
    return k;
}

// Blocks are ten ids apart: Elite has its attack at 31, its drops at 33 to 36 and its distance at
// 37. Kinds not listed fall back to base 0 and read the normal monsters' block. Warning and Fov do
// so too, although their branches in DoTemplate use none of the values.
int32_t ParamBase(app::ESpawnTemplate kind) {
    switch (kind) {
        case app::ESpawnTemplate::Boss: return 10;
        case app::ESpawnTemplate::Box: return 20;
        case app::ESpawnTemplate::Elite: return 30;
        case app::ESpawnTemplate::Rush: return 40;
        case app::ESpawnTemplate::Group: return 50;
        case app::ESpawnTemplate::Surround: return 60;
        default: return 0;
    }
}

// Fence parameters of the boss block.
constexpr int32_t kFenceSide = 19;
// This id equals the base of the Box block but does not collide with it, because ReadKind reads
// from base + 1 upwards.
constexpr int32_t kFenceMonsterId = 20;
constexpr float kFenceHp = 1000000;
// A boss is looked for this far round the hero on an open map.
constexpr float kBossDistance = 100;

}  // namespace

// Makes a record that carries a notice instead of monsters. It takes no number from the id
// sequence and adds nothing to the totals. Callers subtract the lead time themselves, 5 seconds
// for a boss and 3 for a group, so `sec` can be negative for a template at the very start of the
// battle.
void SpawnTimelineInitSystem::CreateNotice(GlobalAspect& global, platform::ecs::CommandBuffer& cmd, float sec,
                                           EBattleNotice noticeId) {
    const Entity e = cmd.Instantiate(global.Empty());
    SpawnMonsterProperties p;
    p.Mode = app::ESpawnMode::UINotice;
    p.StartTime = sec;
    p.NoticeId = noticeId;
    cmd.AddComponent(e, std::move(p));
}

// GetShape fills Width, Height and OverDist through its reference parameters, so the over-distance
// can be cleared only after that call. Group and Rush records are the ones that ask for it to be
// 0.
SpawnMonsterPoint SpawnTimelineInitSystem::MakePointData(const GlobalAspect& global, const app::MissionDeploy& mission,
                                                         float distance, int32_t totalCount, float randomRange,
                                                         float timeInterval, float distInterval, bool withOverDist) {
    SpawnMonsterPoint point;
    point.Shape = GetShape(global, mission, distance, point.Width, point.Height, point.OverDist);
    if (!withOverDist) point.OverDist = 0;
    point.TotalCount = totalCount;
    point.RandomRange = randomRange;
    point.TimeInterval = timeInterval;
    point.DistInterval = distInterval;
    return point;
}

// Draws templates at random, highest score first, each at most once. Scores below 1 are filtered
// out, so every pick lowers what is left and the loop must end. With a budget of 10 and two
// templates of score 4, the first pick leaves 6, the second leaves 2 and the group is then empty.
// An empty AllowMissionId list admits all missions. The returned pointers own nothing: the rows
// must be kept alive by the table's shared pointers.
std::vector<const app::SpawnTemplateDeploy*> SpawnTimelineInitSystem::ChooseByScore(
    int32_t missionId, int32_t budget, const std::vector<std::shared_ptr<const app::SpawnTemplateDeploy>>& table) {
    std::vector<const app::SpawnTemplateDeploy*> chosen;
    // Ascending by score; each group in table order.
    std::map<int32_t, std::vector<const app::SpawnTemplateDeploy*>> groups;
    for (const auto& t : table) {
        if (!t || t->Score < 1 || t->Score > budget) continue;
        const bool allowed = t->AllowMissionId.empty() ||
                             std::find(t->AllowMissionId.begin(), t->AllowMissionId.end(), missionId) !=
                                 t->AllowMissionId.end();
        if (allowed) groups[t->Score].push_back(t.get());
    }
    int32_t left = budget;
    while (left >= 1 && !groups.empty()) {
        // Scores to drop are collected and erased after the walk, since erasing from the map
        // inside the loop would invalidate the reverse iterator in use.
        std::vector<int32_t> emptied;
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            auto& group = it->second;
            if (group.empty()) {
                emptied.push_back(it->first);
                continue;
            }
            // The upper bound has to be exclusive, as `at` indexes the group directly. This draw
            // uses EngineRandom, whereas the pool choice and the drop positions draw from
            // global.Random.
            const int32_t at = platform::engine::EngineRandom::Range(0, static_cast<int32_t>(group.size()));
            const app::SpawnTemplateDeploy* pick = group[static_cast<size_t>(at)];
            chosen.push_back(pick);
            left -= pick->Score;
            group.erase(group.begin() + at);
            std::erase_if(group, [&](const app::SpawnTemplateDeploy* t) { return t->Score > left; });
            if (group.empty()) emptied.push_back(it->first);
            break;
        }
        for (const int32_t score : emptied) groups.erase(score);
    }
    return chosen;
}

// Writes the records of one template, once per wave, and adds what they will spawn to the totals.
// Hp is the template's factor times the row's Hp, while attack and drops come from the parameter
// block of its kind. Nothing is recorded if the template is unknown or its pool column cannot be
// read.
void SpawnTimelineInitSystem::DoTemplate(GlobalAspect& global, const CacheAspect& cache,
                                         platform::ecs::CommandBuffer& cmd, int32_t templateId,
                                         const Json& missionPool, const app::MissionDeploy& mission, float startSec,
                                         float baseHp, float speed, Entity hero, int32_t& idSeq, Totals& totals) {
    const auto tpl = app::SpawnTemplateDeploy::GetDeploy(templateId);
    if (!tpl) {
        app::Dbg::LogError("missing spawn template, id: {0}", templateId);
        return;
    }
    const app::ESpawnTemplate kind = tpl->API;
    // Warning and Fov spawn no monsters and may leave PoolName empty. If they do name a column, it
    // must still exist, or the template is skipped like any other.
    const bool needsPool = kind != app::ESpawnTemplate::Warning && kind != app::ESpawnTemplate::Fov;
    std::vector<int32_t> ids;
    if (!tpl->PoolName.empty()) {
        auto column = app::SpawnMonsterPoolDeploy::GetColumn(missionPool, tpl->PoolName);
        if (!column) return;
        ids = std::move(*column);
    } else if (needsPool) {
        app::Dbg::LogError("spawn template {0} names no pool column", templateId);
        return;
    }

    // A Wave of -1 repeats the template over the whole mission: a Time of 600 and an Interval of
    // 45 give 13.33, rounded up to 14 waves.
    int32_t waves = tpl->Wave;
    // No interval would fit endless repetitions in; it gives one, like any count below 1.
    if (waves == -1)
        waves = tpl->Interval != 0
                    ? app::MathHelper::ToInt(std::ceil(static_cast<double>(mission.Time) / tpl->Interval))
                    : 1;
    waves = waves < 1 ? 1 : waves;
    const MonsterMoveConfig move{tpl->MoveMode,   tpl->MoveParam1, tpl->MoveParam2, tpl->MoveParam3,
                                 tpl->MoveParam4, tpl->MoveParam5, tpl->MoveParam6};
    const float hp = tpl->HpFac * baseHp;
    // Surround takes its size from the template's Radius and Boss uses kBossDistance, so neither
    // needs a distance parameter in its block.
    const bool withDistance = kind != app::ESpawnTemplate::Surround;
    const KindParams k = ReadKind(ParamBase(kind), withDistance && kind != app::ESpawnTemplate::Boss);

    // One monster record of this template; the totals of its drops are counted by the caller.
    auto record = [&](app::ECreatureType type, app::ESpawnMode mode, const std::vector<int32_t>& monsters, float t,
                      float recordSpeed, bool& dropExp, bool& dropGold) {
        // Each call takes a new id and instantiates an entity, but attaches nothing. The caller
        // must finish the record and add it to that entity, or the entity stays behind without
        // one.
        Entity spawn;
        SpawnMonsterProperties p = CreateSpawnPoint(global, type, mode, cmd, idSeq, {}, monsters, t, hp, k.Atk,
                                                    recordSpeed, k.Drops, dropExp, dropGold, spawn);
        p.MoveConfig = move;
        return std::pair{spawn, std::move(p)};
    };
    auto countDrops = [&](bool dropExp, bool dropGold, int32_t n) {
        if (dropExp) totals.DropExp += n;
        if (dropGold) totals.DropGold += n;
    };

    for (int32_t rep = 0; rep < waves; ++rep) {
        const float t = startSec + tpl->Interval * static_cast<float>(rep);
        bool dropExp = false;
        bool dropGold = false;
        switch (kind) {
            case app::ESpawnTemplate::Normal:
            case app::ESpawnTemplate::Box: {
                // A speed of 1 becomes a SpeedFac of 0, so Normal templates ignore the row's speed
                // while Box templates follow it. Both make a single monster per wave.
                const bool box = kind == app::ESpawnTemplate::Box;
                auto [spawn, p] = record(box ? app::ECreatureType::Box : app::ECreatureType::Small,
                                         app::ESpawnMode::RandomPoint, ids, t, box ? speed : 1.0f, dropExp, dropGold);
                p.PointData = MakePointData(global, mission, k.Distance, 1, 0.5f, 100, 0, true);
                cmd.AddComponent(spawn, std::move(p));
                countDrops(dropExp, dropGold, 1);
                totals.Normal += 1;
                break;
            }
            case app::ESpawnTemplate::Elite: {
                const float factor = BuffHelper::GetBuffAddFactor(hero, app::BuffType::MissionBuff_MonsterCount, 2, 0,
                                                                  0, false, Rules_);
                const int32_t m = app::MathHelper::ToInt(1.0 + static_cast<double>(factor));
                std::vector<int32_t> elites;
                // Pool ids are translated to the elite version named in each monster's
                // configuration. Ids without a configuration or without an elite are left out. If
                // none remain, the break leaves the switch, so this wave makes nothing and the
                // loop goes on to the next one.
                for (const int32_t id : ids) {
                    MonsterConfig row;
                    if (cache.GetMonsterConfig(id, row) && row.EliteId >= 1) elites.push_back(row.EliteId);
                }
                if (elites.empty()) {
                    app::Dbg::LogError("找不到可以出现的精英ID");
                    break;
                }
                // With this buff the ids come from the mission's boss columns instead, but hp,
                // attack and drops are still those of the Elite block and template. The check
                // above comes first, so the pool needs at least one usable elite even then.
                const bool toBoss = BuffHelper::GetHasBuff(hero, app::BuffType::MissionBuff_EliteToBoss, 0, Rules_);
                const std::vector<int32_t> bosses =
                    toBoss ? app::SpawnMonsterPoolDeploy::GetAllBossIds(missionPool) : std::vector<int32_t>{};
                for (int32_t i = 0; i < m; ++i) {
                    auto [spawn, p] = record(toBoss ? app::ECreatureType::Boss : app::ECreatureType::Elite,
                                             app::ESpawnMode::RandomPoint, toBoss ? bosses : elites, t, speed, dropExp,
                                             dropGold);
                    p.PointData = MakePointData(global, mission, k.Distance, 1, 0.5f, 100, 0, true);
                    cmd.AddComponent(spawn, std::move(p));
                    countDrops(dropExp, dropGold, 1);
                    // A boss-typed elite is waited for like a boss, so it is counted as one.
                    if (toBoss)
                        totals.Boss += 1;
                    else
                        totals.Normal += 1;
                }
                break;
            }
            case app::ESpawnTemplate::Boss: {
                // One notice announces the wave, however many bosses the buff adds to it.
                CreateNotice(global, cmd, t - 5, EBattleNotice::BossComing);
                const float factor = BuffHelper::GetBuffAddFactor(hero, app::BuffType::MissionBuff_MonsterCount, 3, 0,
                                                                  0, false, Rules_);
                const int32_t m = app::MathHelper::ToInt(1.0 + static_cast<double>(factor));
                int32_t lastBossId = 0;
                for (int32_t i = 0; i < m; ++i) {
                    auto [spawn, p] = record(app::ECreatureType::Boss, app::ESpawnMode::RandomPoint, ids, t, 1.0f,
                                             dropExp, dropGold);
                    // Sets bosses of one wave side by side: one stands at 0, two at -3 and 3,
                    // three at 0, 3 and -3. From four on the same offsets come round again.
                    const float x = (m % 2 == 1 && i == 0) ? 0.0f : (i % 2 == 0 ? -3.0f : 3.0f);
                    p.ForceBornPos = platform::engine::float3(x, 0, 0);
                    p.PointData = MakePointData(global, mission, kBossDistance, 1, 0.5f, 100, 0, true);
                    lastBossId = p.Id;
                    cmd.AddComponent(spawn, std::move(p));
                    countDrops(dropExp, dropGold, 1);
                    totals.Boss += 1;
                }
                // A map open in at least one direction gets a fence around the fight; a map
                // bounded both ways does not. One fence serves the whole wave and is tied to the
                // id of the last boss record.
                if (global.MapHeight() < 1 || global.MapWidth() < 1) AddBossFence(global, cmd, idSeq, t, lastBossId);
                break;
            }
            case app::ESpawnTemplate::Rush:
            case app::ESpawnTemplate::Group: {
                const bool rush = kind == app::ESpawnTemplate::Rush;
                auto [spawn, p] = record(app::ECreatureType::Small, app::ESpawnMode::RandomPointGroup, ids, t,
                                         rush ? 1.0f : speed, dropExp, dropGold);
                // One record stands for the whole group, so the template's Count is its total and
                // drops are counted for that many monsters. It has no random range and no time
                // interval, just a spacing between places.
                p.PointData = MakePointData(global, mission, k.Distance, tpl->Count, 0, 0, rush ? 0.6f : 0.5f, false);
                if (rush) {
                    p.Mass = 50;
                    // The lowest bit of one random step decides the side, so left and right each
                    // get half the values. Only Rush takes this step; a Group leaves the random
                    // sequence alone.
                    p.MoveLeft = (global.Random->Step() & 1u) != 0;
                }
                cmd.AddComponent(spawn, std::move(p));
                countDrops(dropExp, dropGold, tpl->Count);
                totals.Normal += tpl->Count;
                break;
            }
            case app::ESpawnTemplate::Surround: {
                auto [spawn, p] =
                    record(app::ECreatureType::Small, app::ESpawnMode::Formation, ids, t, 1.0f, dropExp, dropGold);
                SpawnMonsterFormation& f = p.FormationData;
                f.Shape = app::ESpawnShape::Ellipse;
                f.SplitInterval = tpl->DistInterval > 0 ? tpl->DistInterval : 20;
                // The ellipse is half as wide as it is high: a Radius of 20 gives 10 by 20, the
                // same proportion GetShape uses on an open map.
                f.Width = tpl->Radius * 0.5f;
                f.Height = tpl->Radius;
                f.DelayDestroy = tpl->ContTime;
                const int32_t count = CreatureHelper::GetFormationMonsterCount(f.Shape, f.SplitInterval, f.Width,
                                                                               f.Height);
                cmd.AddComponent(spawn, std::move(p));
                countDrops(dropExp, dropGold, count);
                totals.Normal += tpl->Count;
                break;
            }
            case app::ESpawnTemplate::Warning: CreateNotice(global, cmd, t - 3, EBattleNotice::GroupEnemy); break;
            case app::ESpawnTemplate::Fov: {
                // Changes the camera's field of view at time `t`; like a notice it has no id and
                // leaves the totals alone.
                const Entity e = cmd.Instantiate(global.Empty());
                SpawnMonsterProperties p;
                p.Mode = app::ESpawnMode::FovChange;
                p.StartTime = t;
                p.CameraFov = tpl->Param1;
                cmd.AddComponent(e, std::move(p));
                break;
            }
            default: break;
        }
    }
}

// Fills its record by hand instead of through CreateSpawnPoint, so no drop values are set. The
// fence is not added to the totals either, which keeps it out of the averages and drop positions.
// It does take an id from the shared sequence. DependSpawnId links it to the boss record, so that
// record must already have its id when this is called.
void SpawnTimelineInitSystem::AddBossFence(GlobalAspect& global, platform::ecs::CommandBuffer& cmd, int32_t& idSeq,
                                           float sec, int32_t bossRecordId) {
    const Entity e = cmd.Instantiate(global.Empty());
    SpawnMonsterProperties p;
    p.Id = ++idSeq;
    p.MonsterId = {app::MathHelper::ToInt(Param(kFenceMonsterId))};
    p.Hp = kFenceHp;
    // Parameter 11 is the attack of the Boss block, base 10 + 1, so the fence hits as hard as the
    // boss is configured to.
    p.Atk = Param(11);
    p.Team = ETeamId::Monster;
    p.Mode = app::ESpawnMode::Formation;
    SpawnMonsterFormation& f = p.FormationData;
    f.Shape = app::ESpawnShape::Rectangle;
    f.SplitInterval = 1.0f;
    f.Width = Param(kFenceSide);
    f.Height = f.Width;
    f.DependSpawnId = bossRecordId;
    p.MonsterType = app::ECreatureType::Fence;
    p.StartTime = sec;
    cmd.AddComponent(e, std::move(p));
}

// A row may list other pool rows to draw from instead of the mission's own. Build calls this once
// per row, so both monster groups and all repeats share the drawn pool. A missing row or Normal
// column gives an empty list, and the records made from it then carry no monster ids.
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

// Chooses the spawn area from the map size in chunks, where 0 or less means open in that
// direction. With chunks of 10, a distance of 15 and a map 2 wide and open in height, the result
// is Vert, 20 wide and 30 high, with an over-distance of 30.5. Swapping the two sizes gives Horiz
// with the sides exchanged.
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
    // Bounded both ways, the area ignores `distance` and takes nine tenths of the map, which keeps
    // it inside the edges: 4 by 3 chunks of 10 give 36 by 27.
    if (w >= 1 && h >= 1) {
        width = chunk * static_cast<float>(w) * 0.9f;
        height = chunk * static_cast<float>(h) * 0.9f;
        overDist = width + 0.5f;
        return app::ESpawnShape::Rectangle;
    }
    // Reached only when both sizes are 0 or less, so the area is an ellipse that depends on
    // distance alone: 20 gives 10 by 20.
    width = distance * 0.5f;
    height = distance;
    overDist = distance + 0.5f;
    return app::ESpawnShape::Ellipse;
}

// Fills the fields shared by monster records and returns the record without attaching it, so
// callers can still set the data of their mode first.
SpawnMonsterProperties SpawnTimelineInitSystem::CreateSpawnPoint(
    GlobalAspect& global, app::ECreatureType monsterType, app::ESpawnMode mode, platform::ecs::CommandBuffer& cmd,
    int32_t& idSeq, const std::vector<int32_t>& monsterIdx, const std::vector<int32_t>& monsterIdList, float sec,
    float hp, float atk, float speed, const DropValues& drops, bool& dropExp, bool& dropGold, Entity& spawnEntity) {
    spawnEntity = cmd.Instantiate(global.Empty());
    SpawnMonsterProperties p;
    // The sequence starts at 0 and is raised before use, so ids begin at 1 and stay unique across
    // the build.
    p.Id = ++idSeq;
    p.Hp = hp;
    p.Atk = atk;
    // Speed is stored as the change from normal: 1.2 becomes 0.2 and 0.75 becomes -0.25. Zero or a
    // negative speed counts as not set and gives 0, the same as 1.
    p.SpeedFac = speed > 0 ? speed - 1 : 0;
    p.Team = ETeamId::Monster;
    p.ExpDropProb = drops.ExpDropProb;
    p.GoldDropProb = drops.GoldDropProb;
    // Dividing by the probability keeps the expected yield: a factor of 2 at a probability of 0.5
    // becomes 4, dropped half as often. A probability of 0 leaves the factor undivided.
    p.ExpFactor = drops.ExpDropProb > 0 ? drops.ExpFactor / drops.ExpDropProb : drops.ExpFactor;
    p.GoldFactor = drops.GoldDropProb > 0 ? drops.GoldFactor / drops.GoldDropProb : drops.GoldFactor;
    p.Mode = mode;
    p.StartTime = sec;
    p.MonsterType = monsterType;
    dropExp = drops.ExpDropProb > 0;
    dropGold = drops.GoldDropProb > 0;
    if (monsterIdList.empty()) return p;
    // No positions means the whole list is taken. Otherwise each position adds one id, in order
    // and with repeats kept.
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

// Spreads `count` monsters over one row's window as a single Linear record. A window partly over
// is shortened, and the drop counts go back through the last two parameters; they are zeroed first
// so an early return reports none.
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
    // Joining a row midway keeps just the remaining share: a window of 40 seconds from 60, entered
    // at 70, gives 30 / 40 = 0.75. `sec` cannot be 0 here, because `now` lies after the start and
    // not beyond the end.
    if (startSec < now) f *= (startSec + sec - now) / sec;

    SpawnLinear& l = p.LinearData;
    l.Shape = GetShape(global, mission, Param(kNormalDistance), l.Width, l.Height, l.OverDist);
    l.RandomRange = 0.3f;
    // The factor changes the number of waves, not their size. For 30 monsters in 60 seconds with
    // an interval of 5 and f = 1 there are 12 - 1 = 11 waves of ceil(30 / 11) = 3 over 55 seconds.
    // With f = 0.5 there are 5 waves, again of 3. Rounding up means the waves can hold a few more
    // than `count`.
    if (row.WaveInterval > 0) {
        l.WaveCount = app::MathHelper::ToInt(std::ceil(static_cast<double>(f * sec / row.WaveInterval))) - 1;
        // No wave at all gives no count per wave rather than a division by zero.
        l.StartCount = l.WaveCount != 0
                           ? app::MathHelper::ToInt(std::ceil(static_cast<double>(f * static_cast<float>(count) /
                                                                                 static_cast<float>(l.WaveCount))))
                           : 0;
        l.TotalSec = f * sec - row.WaveInterval;
    } else {
        // Without an interval the monsters come one at a time, so the number of waves is the
        // scaled count: 30 at a factor of 0.75 gives 22.5, rounded up to 23.
        l.WaveCount = app::MathHelper::ToInt(std::ceil(static_cast<double>(f * static_cast<float>(count))));
        l.StartCount = 1;
        l.TotalSec = f * sec;
    }
    // Equal start and end values keep wave size and hp flat over the row.
    l.EndCount = l.StartCount;
    l.StartHp = 1;
    l.EndHp = 1;
    l.HpWaveCount = 1;
    p.TimelineId = row.id;
    cmd.AddComponent(spawn, std::move(p));
    dropExpCount = dropExp ? count : 0;
    dropGoldCount = dropGold ? count : 0;
}

// A missing parameter is logged and read as 0 so the build can go on. For a drop probability that
// means the monsters do not count as able to drop.
float SpawnTimelineInitSystem::Param(int32_t id) {
    const auto row = app::SpawnTimelineParam::GetDeploy(id);
    if (!row) {
        app::Dbg::LogError("missing spawn timeline parameter, id: {0}", id);
        return 0;
    }
    return row->value;
}

}  // namespace battle
