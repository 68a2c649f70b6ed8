/*
 * Runs five steps over the global entity's requests: one clear sweep, then the queues of monsters,
 * summons, formations, and bars with shadows. Nearly all changes are recorded in the one command
 * buffer passed to every step, so what one step makes cannot be found by the lookups of the next.
 * The boss count is the exception, written on the aspect at once. Queue records are removed
 * whether or not anything came of them, so a bad request is not retried.
 */
#include "battle/Global/FactoryMonsterSystem.h"

#include "app/Debug/Dbg.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Creature/CreatureDataProcess.h"
#include "battle/Creature/CreatureShareHpWithMasterTag.h"
#include "battle/Creature/SummonEntities.h"
#include "battle/Global/ClearMonsterTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/CreatureHelper.h"
#include "battle/rules/FactoryHelper.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;

void FactoryMonsterSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    Dead_ = w.Lookup<InDeadTag>();
    EnterDie_ = w.Lookup<EnterDieTag>();
    Rules_ = RuleLookups(w);
    Monsters_ = w.Query<const MonsterProperties, const CreatureProperties>();
}

void FactoryMonsterSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    ClearMonsters(global->Entity, cmd);
    CreateMonsters(*global, *cache, cmd);
    CreateSummons(*global, *cache, cmd);
    SpawnFormations(*global, *cache, cmd);
    CreateBarsAndShadows(*global, cmd);
}

// Carries out a pending ClearMonsterTag by asking each matching creature to die through
// EnterDieTag; nothing is destroyed here.
void FactoryMonsterSystem::ClearMonsters(Entity globalEntity, platform::ecs::CommandBuffer& cmd) {
    const auto* clear = GetWorld().TryGetComponent<ClearMonsterTag>(globalEntity);
    if (!clear) return;
    const bool containBoss = clear->ContainBoss;
    // The tag is the request itself, so it has to go, or the sweep would run again every update.
    cmd.RemoveComponent<ClearMonsterTag>(globalEntity);
    // The dead are not spared: a second death request changes nothing for them.
    Monsters_.ForEach([&](Entity e, const MonsterProperties&, const CreatureProperties& creature) {
        const app::ECreatureType type = creature.Type;
        // Boxes and fences stay even when bosses are included.
        if (type == app::ECreatureType::Box || type == app::ECreatureType::Fence) return;
        if (type == app::ECreatureType::Boss && !containBoss) return;
        // Creatures of another team, such as summons that took a master's team, are spared.
        if (creature.AtkValue.Team != ETeamId::Monster) return;
        // The sweep sets and enables the tag but does not add it, so an entity made without one is
        // passed over.
        if (!EnterDie_.HasComponent(e)) return;
        cmd.SetComponent(e, EnterDieTag{});
        cmd.SetComponentEnabled<EnterDieTag>(e, true);
    });
}

// Builds the directly requested monsters, with no master and with the team and properties the
// request brings.
void FactoryMonsterSystem::CreateMonsters(GlobalAspect& global, const CacheAspect& cache,
                                          platform::ecs::CommandBuffer& cmd) {
    auto queue = global.MonsterCreateBuffer;
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const MonsterCreateBuffer request = queue[i];
        queue.RemoveAt(i);
        // Boss wins when a request is flagged both boss and elite; with neither flag the monster
        // is Small.
        const app::ECreatureType type = request.IsBoss    ? app::ECreatureType::Boss
                                        : request.IsElite ? app::ECreatureType::Elite
                                                          : app::ECreatureType::Small;
        // Zero or less stands for full hit points: 0 becomes 1, while 0.5 is kept.
        const float hpPercent = request.HpPercent > 0 ? request.HpPercent : 1;
        const Entity monster = FactoryHelper::CreateMonster(
            global, cache, request.MonsterId, NoSpawn_, Entity::Null(), request.Props, request.TeamId, request.BornPos,
            request.BornPos, cmd, app::ESide::Up, 0, 0, 0, 0, type, hpPercent);
        // Counted only for a boss that is made: a count left high would hold the mission clock
        // and the spawner for good.
        if (request.IsBoss && !monster.IsNull()) global.SetCurrBossCount(global.CurrBossCount() + 1);
    }
}

// Builds each summon for its master, then records the ties between the two: the master's list
// entry, its angle job, its skill trigger and the optional shared hit points.
void FactoryMonsterSystem::CreateSummons(GlobalAspect& global, const CacheAspect& cache,
                                         platform::ecs::CommandBuffer& cmd) {
    auto queue = global.SummonCreateBuffer;
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const SummonMonsterCreateBuffer request = queue[i];
        queue.RemoveAt(i);
        const Entity master = request.Parent;
        CreatureProperties masterProps;
        // Copies the master's properties, since the summon takes its team and fighting values from
        // them. A master that is gone or is no creature ends the request here.
        if (!Rules_.Creatures.TryGetValue(master, masterProps)) continue;

        app::FightProps source = masterProps.Props;
        // Only a servant replaces the attack: its own 100 with a master's 40 gives 100 + 0.5 * 40
        // = 120. Everything else in the properties stays the master's.
        if (request.ServantInfo.Enable) source.Atk = request.ServantInfo.Atk + 0.5f * masterProps.Props.Atk;
        const app::ECreatureType type =
            request.ServantInfo.Enable ? app::ECreatureType::Servant : app::ECreatureType::None;
        const Entity summon = FactoryHelper::CreateMonster(
            global, cache, request.MonsterId, NoSpawn_, master, source, masterProps.AtkValue.Team, request.BornPos,
            request.BornPos, cmd, app::ESide::Up, 0, request.BornAngle, 0, 0, type, 1);
        // Nothing was made (the constructor logged why): the master must not learn of a summon
        // that does not exist, nor its skills fire for it.
        if (summon.IsNull()) continue;

        // Recorded after the creation in the same command buffer, so the summon exists by the time
        // playback reaches this entry.
        cmd.AppendToBuffer(master, SummonEntities{summon});
        // Zero or less means no fixed place was asked for, so the master gets a
        // ResetSummonsAroundAngle job. A positive angle is left as given.
        if (request.BornAngle <= 0) {
            CreatureDataProcess reset;
            reset.Type = ECreatureDataProcess::ResetSummonsAroundAngle;
            reset.EntityValue = summon;
            cmd.AppendToBuffer(master, reset);
            // Appending does not switch an enableable buffer on, so that is recorded too.
            cmd.SetBufferEnabled<CreatureDataProcess>(master, true);
        }
        // Fired on the master, not the summon, with the new entity and its monster id as the
        // trigger's values.
        SkillTriggerData trigger(app::ESkillTrigger::OnSummonMonster);
        trigger.Entity = summon;
        trigger.IntValue1 = request.MonsterId;
        SkillHelper::DoSkillTrigger(master, trigger, cmd, Rules_);
        if (request.ShareHp) cmd.SetComponentEnabled<CreatureShareHpWithMasterTag>(summon, true);
    }
}

// Copies each request into a fresh SpawnMonsterFormation and picks the layout routine by shape.
void FactoryMonsterSystem::SpawnFormations(GlobalAspect& global, const CacheAspect& cache,
                                           platform::ecs::CommandBuffer& cmd) {
    auto queue = global.SpawnFormationBuffer;
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const SpawnFormationBuffer request = queue[i];
        queue.RemoveAt(i);
        SpawnMonsterFormation formation;
        formation.Shape = request.Shape;
        formation.SplitInterval = request.Interval;
        formation.Width = request.Width;
        formation.Height = request.Height;
        formation.DelayDestroy = request.DelayDestroy;
        formation.AutoSide = request.AutoSide;
        formation.DependSpawnId = 0;
        // Three shapes share the rectangle routine and differ only in these two flags: Rectangle
        // allows both directions, Horiz and Vert one each.
        const auto rect = [&](bool allowVert, bool allowHoriz) {
            CreatureHelper::SpawnFormationRect(global, cache, request.MonsterId, NoSpawn_, request.Props, request.Team,
                                               request.Position, formation, cmd, allowVert, allowHoriz);
        };
        switch (request.Shape) {
            case app::ESpawnShape::Ellipse:
                CreatureHelper::SpawnFormationOval(global, cache, request.MonsterId, NoSpawn_, request.Props,
                                                   request.Team, request.Position, formation, cmd);
                break;
            case app::ESpawnShape::Rectangle: rect(true, true); break;
            case app::ESpawnShape::Horiz: rect(false, true); break;
            case app::ESpawnShape::Vert: rect(true, false); break;
            // An unknown shape is logged once for its request, which has already left the queue,
            // and spawns nothing.
            default: app::Dbg::LogError("不支持的阵型Shape:{0}", static_cast<int32_t>(request.Shape)); break;
        }
    }
}

// Builds the attachments last. Each record is passed straight from its queue, so it must be
// removed only after the call that reads it.
void FactoryMonsterSystem::CreateBarsAndShadows(GlobalAspect& global, platform::ecs::CommandBuffer& cmd) {
    auto bars = global.ProgressBarCreateBuffer;
    for (int32_t i = bars.Length() - 1; i >= 0; --i) {
        // The transform and death lookups show the world before this update's playback, so an
        // owner created in the steps above is not in them yet.
        FactoryHelper::CreateProgressBar(global.ProgressBarPrefab(), bars[i], cmd, Rules_.Transforms, Dead_);
        bars.RemoveAt(i);
    }
    auto shadows = global.ShadowCreateBuffer;
    for (int32_t i = shadows.Length() - 1; i >= 0; --i) {
        FactoryHelper::CreateShadow(global, shadows[i], cmd, Rules_.Transforms, Dead_);
        shadows.RemoveAt(i);
    }
}

}  // namespace battle
