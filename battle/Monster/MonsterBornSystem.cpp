/*
 * Runs down the birth timer of monsters still in their birth state and, once it is used up, moves
 * them into normal play. The timer is changed in place, while tag changes and buffer entries are
 * recorded in the command buffer and take hold only when that is played back. Servants and other
 * monsters differ only in how they are shown; the lock and damage changes after that are shared.
 */
#include "battle/Monster/MonsterBornSystem.h"

#include "battle/Cache/CacheAspect.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Creature/CollisionDamage.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/DisableMoveTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIUpdateBuffer.h"
#include "battle/rules/CreatureHelper.h"

namespace battle {

using platform::ecs::Entity;

void MonsterBornSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Monsters_ = Query<const MonsterProperties, const CreatureProperties, InBornTag>();
    Tilings_ = Lookup<MaterialTiling>();
    Offsets_ = Lookup<MaterialOffset>();
    Actions_ = LookupBuffer<HybridActionBuffer>();
    Forwards_ = Lookup<CreatureForward>();
    Velocities_ = Lookup<platform::physics::BodyVelocity>();
}

void MonsterBornSystem::OnUpdate() {
    if (Monsters_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheProperties>());
    if (!global || !cache || global->InPause()) return;
    const Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    const bool heroHearsEvents = world.HasBuffer<UIUpdateBuffer>(hero);
    platform::ecs::CommandBuffer& cmd = Commands();
    const float dt = DeltaTime();

    Monsters_.ForEach([&](Entity e, const MonsterProperties& monster, const CreatureProperties& creature,
                          InBornTag& born) {
        MonsterConfig row;
        // Without a config row there are no ban flags to apply, so only the birth tag is cleared.
        // That ends the countdown for this entity and leaves its other tags as they were.
        if (!cache->GetMonsterConfig(monster.Id, row)) {
            cmd.SetComponentEnabled<InBornTag>(e, false);
            return;
        }
        born.Timer -= dt;
        // Zero counts as finished: 0.5 left with a step of 0.5 ends the birth in this frame, and a
        // timer that starts at 0 ends on its first update.
        if (born.Timer > 0) return;

        if (row.IsServant) {
            if (Actions_.HasBuffer(e)) {
                HybridActionBuffer idle{};
                idle.HybridActionType = HybridActionType::PlayIdle;
                cmd.AppendToBuffer(e, idle);
                cmd.SetBufferEnabled<HybridActionBuffer>(e, true);
            }
        } else {
            CreatureHelper::ProcessMasterActive(true, e, *cache, creature, Tilings_, Offsets_, Actions_, Forwards_,
                                                Velocities_, cmd);
        }
        cmd.SetComponentEnabled<DisableMoveTag>(e, false);
        // The move lock is simply lifted, but these two follow the row: a monster whose row sets
        // BanHurt or BanAutoTarget leaves its birth with that lock still on.
        cmd.SetComponentEnabled<DisableHurtTag>(e, row.BanHurt);
        cmd.SetComponentEnabled<DisableAutoTargetTag>(e, row.BanAutoTarget);
        cmd.SetComponentEnabled<InBornTag>(e, false);
        cmd.SetComponentEnabled<CollisionDamage>(e, true);
        // The event goes into the hero's buffer, whose presence was tested once before the loop
        // because the hero is the same for every monster. It carries the row's id, not the entity.
        if (creature.Type == app::ECreatureType::Boss && heroHearsEvents) {
            UIUpdateBuffer bornEvent;
            bornEvent.Type = UIEventToTS::OnBossBorn;
            bornEvent.Param1 = row.Id;
            cmd.AppendToBuffer(hero, bornEvent);
        }
    });
}

}  // namespace battle
