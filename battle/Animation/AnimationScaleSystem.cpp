/*
 * Grows effects by rewriting their scale from a timer until the timer reaches its limit. OnUpdate
 * picks which scale an entity is drawn from, lets Step write it, and records the component's
 * removal once Step reports the end.
 */
#include "battle/Animation/AnimationScaleSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationScaleSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Growing_ = Query<AnimationScaleComponent, platform::ecs::EntityTransform>();
    Locals_ = Lookup<XLocal>();
}

AnimationScaleSystem::StepResult AnimationScaleSystem::Step(AnimationScaleComponent& g, float& scale, float dt) {
    // Written as "not below" so that a NaN MaxTime ends the growth instead of writing a NaN scale.
    if (!(g.Timer < g.MaxTime)) return StepResult::Finished;
    g.Timer += dt;
    // Derived from OriginScale, not from the present scale, so nothing accumulates and growth
    // begins near zero. With OriginScale 2, ScaleMultiple 3, MaxTime 2 and dt 0.5 the first frame
    // writes 1.5.
    scale = g.Timer / g.MaxTime * g.ScaleMultiple * g.OriginScale;
    return StepResult::Growing;
}

void AnimationScaleSystem::OnUpdate() {
    auto& world = GetWorld();
    const std::optional<GlobalAspect> aspect = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!aspect || aspect->InPause()) return;
    const float dt = DeltaTime();
    platform::ecs::CommandBuffer& cmd = Commands();
    Growing_.ForEach([&](platform::ecs::Entity e, AnimationScaleComponent& growth, platform::ecs::EntityTransform& t) {
        XLocal* local = Locals_.TryGet(e);
        // A bound entity's EntityTransform scale is left alone.
        float& scale = local ? local->Scale : t.Scale;
        if (Step(growth, scale, dt) == StepResult::Finished) cmd.RemoveComponent<AnimationScaleComponent>(e);
    });
}

}  // namespace battle
