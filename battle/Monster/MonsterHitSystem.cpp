/*
 * Consumes the hit flag of each flagged monster and starts its visible reaction. The shake, squash
 * and flash values are written straight into the monster's components, while the boss share, the
 * view's flash action and the tag change are queued through the parallel writer. Nothing here
 * changes hit points; they are only read for the boss bar.
 */
#include "battle/Monster/MonsterHitSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;

void MonsterHitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Hit_ = Query<EnterHitTag, MonsterProperties, const MonsterTarget, const CreatureProperties, MaterialBlendOpacity,
                 MaterialBlendColor, const platform::ecs::EntityTransform>();
    Dead_ = Lookup<InDeadTag>();
    Born_ = Lookup<InBornTag>();
    Freeze_ = Lookup<InFreezeTag>();
    HitConfig_ = Lookup<HitEffectConfig>();
    Actions_ = LookupBuffer<HybridActionBuffer>();
}

void MonsterHitSystem::OnUpdate() {
    if (Hit_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Entity globalEntity = global->Entity;
    const float now = global->Time();
    // The config may be missing, in which case the shake and squash are left out and the rest of
    // the reaction still runs.
    const HitEffectConfig* config = HitConfig_.TryGet(world.GetSingletonEntity<CacheProperties>());
    auto writer = Commands().AsParallelWriter();

    Hit_.ParallelForEach([&](Entity e, int32_t index, EnterHitTag&, MonsterProperties& monster, const MonsterTarget&,
                             const CreatureProperties& creature, MaterialBlendOpacity& opacity,
                             MaterialBlendColor& color, const platform::ecs::EntityTransform&) {
        // The flag is cleared before the checks, so a hit on a dead or still appearing monster is
        // dropped rather than played later.
        writer.SetComponentEnabled<EnterHitTag>(index, e, false);
        if (Dead_.IsEnabled(e) || Born_.IsEnabled(e)) return;
        if (creature.Type == app::ECreatureType::Boss) {
            // A boss killed by this hit shows 0 or less, as it is.
            const float share = creature.MaxHp > 0
                                    ? static_cast<float>(creature.CurHp) / static_cast<float>(creature.MaxHp)
                                    : 0.0f;
            // The share is a fraction, so 250 of 1000 hit points gives 0.25; the casts above avoid
            // integer division, and a maximum of 0 gives 0.
            writer.SetComponent(index, globalEntity, GlobalBossInfo{monster.Id, share});
        }
        // A frozen monster does not shake or squash, but it still flashes.
        if (!Freeze_.IsEnabled(e) && config) {
            monster.HitOffset = 1;
            monster.HitOffsetDelta = config->Param1;
            // Resetting the timer makes a new hit restart a shake that is still running.
            monster.HitOffsetTimer = 0;
            monster.HitScaleX = config->Param4;
            monster.HitScaleY = config->Param5;
            monster.HitTime = now;
        }
        // Full opacity lets the white cover the sprite; MonsterDeadSystem sets it back to 0 on
        // death.
        opacity.Value = 1;
        color.Value = {1, 1, 1, 1};  // plain white
        // Only monsters with an action buffer get the view's own flash, and the buffer is enabled
        // along with the new entry.
        if (Actions_.HasBuffer(e)) {
            HybridActionBuffer flash{};
            flash.HybridActionType = HybridActionType::OnHit;
            writer.AppendToBuffer(index, e, flash);
            writer.SetBufferEnabled<HybridActionBuffer>(index, e, true);
        }
    });
}

}  // namespace battle
