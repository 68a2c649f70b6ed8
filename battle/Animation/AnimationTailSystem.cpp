/*
 * Emits trail pieces at intervals by appending effect requests to the buffer on the global entity.
 * OnUpdate owns the timer and the piece count, while PieceRequest only translates the component
 * into a request. The pieces are set to follow the tailed entity, so their motion afterwards is
 * the follow animation's work.
 */
#include "battle/Animation/AnimationTailSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationTailSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Tailed_ = Query<AnimationTailComponent, const platform::ecs::EntityTransform>();
}

EffectCreateBuffer AnimationTailSystem::PieceRequest(const AnimationTailComponent& tail, platform::ecs::Entity tailed,
                                                     const platform::ecs::EntityTransform& transform) {
    EffectCreateBuffer r;
    r.ResourceId = tail.TailResourceId;
    r.Caster = tail.Caster;
    r.Pos = tail.StartPos;
    // Only the rotation comes from the entity's present pose; the position is the stored StartPos.
    r.Rotation = transform.Rotation;
    r.Scale = tail.Scale;
    r.FollowData = AnimationFollowData{true, tailed, tail.FollowSpeed};
    return r;
}

void AnimationTailSystem::OnUpdate() {
    auto& world = GetWorld();
    const platform::ecs::Entity global = world.GetSingletonEntity<GlobalInitialized>();
    const std::optional<GlobalAspect> aspect = GlobalAspect::TryGet(world, global);
    if (!aspect || aspect->InPause()) return;
    const float dt = DeltaTime();
    platform::ecs::CommandBuffer& cmd = Commands();
    Tailed_.ForEach([&](platform::ecs::Entity e, AnimationTailComponent& tail, const platform::ecs::EntityTransform& t) {
        // Checked before the timer, so a TailTotalCount of 0 disables the component without
        // emitting a piece.
        if (tail.TailCurrCount >= tail.TailTotalCount) {
            cmd.SetComponentEnabled<AnimationTailComponent>(e, false);
            return;
        }
        tail.TailCreateTimer += dt;
        if (tail.TailCreateTimer < tail.TailInterval) return;
        // Resetting to zero instead of subtracting the interval prevents a burst after a long
        // frame: with TailInterval 0.1 and dt 0.25 one piece is emitted, not two.
        tail.TailCreateTimer = 0;
        tail.TailCurrCount += 1;
        cmd.AppendToBuffer(global, PieceRequest(tail, e, t));
    });
}

}  // namespace battle
