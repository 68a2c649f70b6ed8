/*
 * Advances the position and clock of moving effects in parallel and requests the destruction of
 * those whose time is up. OnUpdate checks the pause state once, then passes each mover to Step,
 * whose result alone decides whether a request is appended to the buffer on the global entity.
 */
#include "battle/Animation/AnimationMoveSystem.h"

#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationMoveSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Movers_ = Query<AnimationMoveComponent, platform::ecs::EntityTransform>();
}

AnimationMoveSystem::StepResult AnimationMoveSystem::Step(AnimationMoveComponent& move,
                                                          platform::ecs::EntityTransform& t, float dt) {
    // Tested before the clock advances: with TotalTime 1 and dt 0.4 three calls move the effect
    // (CurTime 1.2) and the fourth finishes it.
    if (move.TotalTime > 0 && move.CurTime >= move.TotalTime) return StepResult::Finished;
    move.CurTime += dt;
    t.Position += move.Forward * move.Speed * dt;
    return StepResult::Moving;
}

void AnimationMoveSystem::OnUpdate() {
    auto& world = GetWorld();
    const platform::ecs::Entity global = world.GetSingletonEntity<GlobalInitialized>();
    const std::optional<GlobalAspect> aspect = GlobalAspect::TryGet(world, global);
    if (!aspect || aspect->InPause()) return;
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    Movers_.ParallelForEach([&](platform::ecs::Entity e, int32_t key, AnimationMoveComponent& move,
                                platform::ecs::EntityTransform& transform) {
        if (Step(move, transform, dt) == StepResult::Finished) writer.AppendToBuffer(key, global, EntityDestroyBuffer{e});
    });
}

}  // namespace battle
