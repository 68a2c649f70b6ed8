#include "battle/Animation/AnimationFollowSystem.h"

#include <cmath>

#include "battle/Animation/AnimationMath.h"
#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationFollowSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Followers_ = Query<const AnimationFollowComponent, platform::ecs::EntityTransform>();
    Worlds_ = Lookup<platform::ecs::WorldMatrix>();
}

void AnimationFollowSystem::Step(const AnimationFollowComponent& follow, platform::ecs::EntityTransform& t,
                                 const platform::engine::float4x4& targetWorld, float dt) {
    // z is draw depth, rewritten every frame from the depth band: chasing it would slow the chase
    // in the plane whenever the follower's band differs from its target's.
    platform::engine::float3 toTarget = platform::engine::TranslationOf(targetWorld) - t.Position;
    toTarget.z = 0;
    const float distance = platform::engine::Length(toTarget);
    // On the target there is no direction to move in: stay until it moves.
    if (distance > 0 && std::isfinite(distance)) t.Position += toTarget / distance * follow.Speed * dt;
    platform::engine::quaternion targetRotation;
    if (AnimationMath::RotationOf(targetWorld, targetRotation))
        t.Rotation = AnimationMath::Slerp(t.Rotation, targetRotation, dt * follow.Speed);
}

void AnimationFollowSystem::OnUpdate() {
    auto& world = GetWorld();
    const platform::ecs::Entity global = world.GetSingletonEntity<GlobalInitialized>();
    const std::optional<GlobalAspect> aspect = GlobalAspect::TryGet(world, global);
    if (!aspect || aspect->InPause()) return;
    const float dt = DeltaTime();
    auto writer = Commands().AsParallelWriter();
    const auto& worlds = Worlds_;
    Followers_.ParallelForEach([&](platform::ecs::Entity e, int32_t key, const AnimationFollowComponent& follow,
                                   platform::ecs::EntityTransform& transform) {
        const platform::ecs::WorldMatrix* target = worlds.TryGet(follow.Target);
        if (!target) {
            writer.RemoveComponent<AnimationFollowComponent>(key, e);
            writer.AppendToBuffer(key, global, EntityDestroyBuffer{e});
            return;
        }
        Step(follow, transform, target->Value, dt);
    });
}

}  // namespace battle
