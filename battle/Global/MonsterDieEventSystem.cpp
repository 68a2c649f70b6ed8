/*
 * Takes each death event through three independent steps: boss bookkeeping, the kill table, and
 * the spawn record it came from. Living counts and kill counts change in place, so later events of
 * the same frame see them, while entity changes and the script event go through the command
 * buffer. When a finished record loses its last monster, its dependents are sent into death by
 * enabling EnterDieTag.
 */
#include "battle/Global/MonsterDieEventSystem.h"

#include "app/Debug/Dbg.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/CreatureHelper.h"

namespace battle {

void MonsterDieEventSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    auto& w = GetWorld();
    SpawnPoints_ = w.Query<SpawnMonsterProperties>();
    Dependents_ = w.Query<MonsterDestroyBySpawnPointId>();
    // Monsters already dying or dead are left out, so their running death is not overwritten by
    // the one started below.
    Dependents_.WithNone<EnterDieTag, InDeadTag>();
}

void MonsterDieEventSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global) return;
    GlobalAspect& g = *global;
    const platform::ecs::Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    platform::ecs::CommandBuffer& cmd = Commands();
    auto events = g.MonsterDieEvent;
    auto kills = g.KillCountSaveList;

    // Walking from the back means RemoveAt takes the last element and shifts nothing; the events
    // are therefore handled newest first.
    for (int32_t i = events.Length() - 1; i >= 0; --i) {
        const MonsterDieEvent ev = events[i];
        if (ev.Type == app::ECreatureType::Boss) {
            g.SetCurrBossCount(g.CurrBossCount() - 1);
            if (g.CurrBossCount() < 0)
                app::Dbg::LogError("boss数量技术错误, 怎么扣成负数了?? count:{0}", g.CurrBossCount());
            // The boss info is reset only if it shows the boss that died, so another boss keeps
            // its bar.
            if (g.CurrBossId() == ev.MonsterId) cmd.SetComponent(g.Entity, GlobalBossInfo{});
            UIUpdateBuffer ui;
            ui.Type = UIEventToTS::OnBossDead;
            ui.Param1 = ev.MonsterId;
            cmd.AppendToBuffer(hero, ui);
        }

        bool counted = false;
        for (KillCountSave& k : kills) {
            if (k.MonsterId != ev.MonsterId) continue;
            ++k.CurCount;
            counted = true;
            break;
        }
        if (!counted) kills.Add(KillCountSave{ev.MonsterId, 1});

        // ForEach cannot be left early, so the flag makes the remaining records return at once and
        // one record at most is charged for a death.
        bool found = false;
        SpawnPoints_.ForEach([&](platform::ecs::Entity point, SpawnMonsterProperties& spawn) {
            if (found || spawn.Id != ev.SpawnPointId) return;
            found = true;
            --spawn.AliveCount;
            if (CreatureHelper::IsDynamicMonster(ev.CollisionType)) --spawn.DynamicAliveCount;
            // An empty record that has not finished refreshing stays, since more monsters may
            // still come from it.
            if (spawn.AliveCount > 0 || !spawn.RefreshFinished) return;
            cmd.AppendToBuffer(g.Entity, EntityDestroyBuffer{point});
            const int32_t id = spawn.Id;
            Dependents_.ForEach([&](platform::ecs::Entity monster, MonsterDestroyBySpawnPointId& dep) {
                // Values below 1 name no spawn record, so such monsters depend on none.
                if (dep.Value < 1 || dep.Value != id) return;
                cmd.SetComponentEnabled<MonsterDestroyBySpawnPointId>(monster, false);
                EnterDieTag die;
                // These deaths follow from the record's end and not from a kill, so they drop
                // nothing. The data is set before the tag is enabled.
                die.BanDrop = true;
                cmd.SetComponent(monster, die);
                cmd.SetComponentEnabled<EnterDieTag>(monster, true);
            });
        });
        events.RemoveAt(i);
    }
}

}  // namespace battle
