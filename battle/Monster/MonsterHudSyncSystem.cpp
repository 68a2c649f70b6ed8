#include "battle/Monster/MonsterHudSyncSystem.h"

#include "battle/Common/MaterialFillRate.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;

float MonsterHudSyncSystem::FillRate(int32_t curHp, int32_t maxHp) {
    // A share of nothing has no value; an empty bar says what there is to say.
    if (maxHp <= 0) return -0.5f;
    return static_cast<float>(curHp) / static_cast<float>(maxHp) - 0.5f;
}

EntityTransform MonsterHudSyncSystem::BarTransform(platform::engine::float3 position, float scale) {
    return EntityTransform{{position.x, position.y + 0.5f * scale, position.z},
                           platform::engine::quaternion::identity(), 1};
}

void MonsterHudSyncSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Owners_ = Query<const ProgressBarComponent, const CreatureProperties, const EntityTransform>();
    Transforms_ = Lookup<EntityTransform>();
    Dying_ = Lookup<EnterDieTag>();
}

void MonsterHudSyncSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    if (Owners_.IsEmpty()) return;
    auto writer = Commands().AsParallelWriter();
    Owners_.ParallelForEach([&](Entity e, int32_t index, const ProgressBarComponent& link,
                                const CreatureProperties& creature, const EntityTransform& t) {
        const Entity bar = link.Value;
        if (!Transforms_.HasComponent(bar)) {
            // Removing the monster outright would skip its death: no death event, so a boss would
            // hold the boss count up and stop the mission clock. It dies instead, without drops;
            // a death already asked for this frame keeps its own request.
            writer.SetComponentEnabled<ProgressBarComponent>(index, e, false);
            if (Dying_.HasComponent(e) && !Dying_.IsEnabled(e)) {
                writer.SetComponent(index, e, EnterDieTag{false, true, false, platform::engine::float3{}});
                writer.SetComponentEnabled<EnterDieTag>(index, e, true);
            }
            return;
        }
        writer.SetComponent(index, bar, MaterialFillRate{FillRate(creature.CurHp, creature.MaxHp)});
        writer.SetComponent(index, bar, BarTransform(t.Position, t.Scale));
    });
}

}  // namespace battle
