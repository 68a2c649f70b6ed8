/*
 * Runs the hero's death as one pass over entities with a kill request. The job reads the current
 * components and records its changes through a parallel writer, keyed by the query index. Sound
 * and effect requests go to the global entity, while the tags, the script event and the view
 * action go to the hero himself.
 */
#include "battle/Player/PlayerDeadSystem.h"

#include "battle/Creature/EnterReviveTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/SkillHelper.h"

namespace battle {

using platform::ecs::Entity;

void PlayerDeadSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    auto& w = GetWorld();
    Dying_ = Query<EnterDieTag, const PlayerProperties, const platform::ecs::EntityTransform,
                   const CreatureProperties>();
    Cache_ = Lookup<CacheProperties>();
    Local_ = Lookup<LocalPlayerTag>();
    Dead_ = Lookup<InDeadTag>();
    Events_ = LookupBuffer<UIUpdateBuffer>();
    Rules_ = RuleLookups(w);
}

void PlayerDeadSystem::OnUpdate() {
    if (Dying_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // Leaving here consumes nothing, so a request raised before or during a pause is handled after
    // it.
    if (!global || global->InPause()) return;
    const Entity g = global->Entity;
    const Entity cacheEntity = world.GetSingletonEntity<CacheProperties>();
    const bool autoRevive = global->MissionParams().AutoRevive;
    auto writer = Commands().AsParallelWriter();

    Dying_.ParallelForEach([&](Entity e, int32_t index, EnterDieTag& request, const PlayerProperties& player,
                               const platform::ecs::EntityTransform& transform, const CreatureProperties&) {
        // Without his row the request stands and is tried again next frame.
        PlayerConfig row;
        if (!CacheHelper::GetPlayerConfig(player.Id, cacheEntity, Cache_, row)) return;
        // Spent before the dead check, so a repeated kill uses up its request as a first one does.
        writer.SetComponentEnabled<EnterDieTag>(index, e, false);
        // The tag must be both present and enabled to count as dead; a hero who merely carries it
        // disabled can still die.
        if (Dead_.HasComponent(e) && Dead_.IsEnabled(e)) return;
        writer.SetComponentEnabled<InDeadTag>(index, e, true);

        // Only the local hero reports his death to the scripts, and only if he has the event
        // buffer.
        if (Local_.HasComponent(e) && Events_.HasBuffer(e))
            writer.AppendToBuffer(index, e, UIUpdateBuffer{UIEventToTS::Dead, 0, 0, 0, 0});
        if (row.DieSound > 0) writer.AppendToBuffer(index, g, PlaySoundBuffer{row.DieSound, false, false});
        if (row.DieEffect > 0) {
            // Free-standing, where he fell.
            EffectCreateBuffer effect;
            effect.ResourceId = row.DieEffect;
            effect.Pos = transform.Position;
            effect.Scale = transform.Scale;
            writer.AppendToBuffer(index, g, effect);
        }
        if (Rules_.HybridActions.HasBuffer(e)) {
            HybridActionBuffer hide{};
            hide.HybridActionType = HybridActionType::SetActive;
            hide.Value = false;
            writer.AppendToBuffer(index, e, hide);
            writer.SetBufferEnabled<HybridActionBuffer>(index, e, true);
        }
        // BanTrigger silences only the OnDead skills: the sound, effect, hidden view and automatic
        // revive do not depend on it.
        if (!request.BanTrigger)
            SkillHelper::DoSkillTrigger(e, SkillTriggerData(app::ESkillTrigger::OnDead), RuleWriter(writer, index),
                                        Rules_);
        if (autoRevive) {
            // The delay is written along with the enabling, so values left from an earlier revive
            // are not reused.
            writer.SetComponent(index, e, EnterReviveTag{AutoReviveDelay, 0});
            writer.SetComponentEnabled<EnterReviveTag>(index, e, true);
        }
    });
}

}  // namespace battle
