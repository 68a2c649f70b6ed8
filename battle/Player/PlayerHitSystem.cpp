/*
 * Answers each enabled hit tag once, by disabling it and queueing sound, effect and shake requests
 * on the global entity. The sound and effect come from the hero's cached config row, and the shake
 * is the same for each hit.
 */
#include "battle/Player/PlayerHitSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/CacheHelper.h"

namespace battle {

using platform::ecs::Entity;

void PlayerHitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Hit_ = Query<EnterHitTag, const PlayerProperties, const platform::ecs::EntityTransform>();
    Cache_ = Lookup<CacheProperties>();
}

void PlayerHitSystem::OnUpdate() {
    if (Hit_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const Entity g = global->Entity;
    const Entity cacheEntity = world.GetSingletonEntity<CacheProperties>();
    auto writer = Commands().AsParallelWriter();

    Hit_.ParallelForEach([&](Entity e, int32_t index, EnterHitTag&, const PlayerProperties& player,
                             const platform::ecs::EntityTransform&) {
        // Spent before the row is looked up: a hit without a config row is dropped with no answer,
        // whereas a kill request waits for its row.
        writer.SetComponentEnabled<EnterHitTag>(index, e, false);
        PlayerConfig row;
        if (!CacheHelper::GetPlayerConfig(player.Id, cacheEntity, Cache_, row)) return;
        // An id of 0 or less means the hero has no hit sound; the effect below follows the same
        // rule.
        if (row.HitSound > 0) writer.AppendToBuffer(index, g, PlaySoundBuffer{row.HitSound, false, false});
        if (row.HitEffect > 0) {
            // Made as the hero's child, so it follows him.
            EffectCreateBuffer effect;
            effect.ResourceId = row.HitEffect;
            effect.Parent = e;
            writer.AppendToBuffer(index, g, effect);
        }
        writer.AppendToBuffer(index, g, ControllerShakeBuffer{HitShakeType});
    });
}

}  // namespace battle
