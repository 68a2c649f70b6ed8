/*
 * Grows beams from a fixed start toward a target that may move. OnUpdate resolves the target
 * position afresh for each beam and passes it to Step, which updates length, centre, rotation and
 * stretch matrix together. The grown length and the clock live in the component, so progress
 * carries over between frames.
 */
#include "battle/Animation/AnimationStretchSystem.h"

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "platform/engine/Transform.h"

namespace battle {

using platform::engine::float3;

void AnimationStretchSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Beams_ = Query<AnimationStretchComponent, platform::ecs::EntityTransform, platform::ecs::PostMatrix>();
    Worlds_ = Lookup<platform::ecs::WorldMatrix>();
}

void AnimationStretchSystem::Step(AnimationStretchComponent& beam, platform::ecs::EntityTransform& t,
                                  platform::ecs::PostMatrix& post, float3 target, float dt) {
    // Written as "not within" so that a NaN AniTime leaves the beam as it is.
    if (!(beam.CurTime <= beam.AniTime)) return;
    const float3 d = target - beam.StartPos;
    const float length = platform::engine::Length(d);
    // Guards the division below; a zero or non-finite distance falls back to the direction the
    // beam already has.
    const bool aimed = length > 0 && std::isfinite(length);
    const float3 n = aimed ? d / length : platform::engine::NormalizeOrZero(platform::engine::Rotate(t.Rotation, {0, 1, 0}));
    // At distance 10 with AniTime 0.5 and dt 0.1 a frame adds 2. The distance is measured again
    // each frame, so a moving target changes the rate.
    if (aimed) beam.AddedDist += beam.AniTime > 0 ? length / beam.AniTime * dt : length;
    // Uses the length just increased, so centre and stretch agree: an AddedDist of 2 puts the
    // centre 1 from StartPos.
    t.Position = beam.StartPos + n * beam.AddedDist * 0.5f;
    beam.CurTime += dt;
    if (aimed) t.Rotation = app::MathHelper::getQuaternionByForward(beam.StartPos, n);
    const float s = t.Scale;
    platform::engine::float4x4 m;
    m.c0 = {s * beam.Width, 0, 0, 0};
    // Length goes on y because the beam's own direction is its up axis, the same axis the fallback
    // above rotates.
    m.c1 = {0, s * beam.AddedDist, 0, 0};
    m.c2 = {0, 0, 1, 0};
    m.c3 = {0, 0, 0, 1};
    post.Value = m;
}

void AnimationStretchSystem::OnUpdate() {
    auto& world = GetWorld();
    const std::optional<GlobalAspect> aspect = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!aspect || aspect->InPause()) return;
    const float dt = DeltaTime();
    const auto& worlds = Worlds_;
    Beams_.ParallelForEach([&](AnimationStretchComponent& beam, platform::ecs::EntityTransform& transform,
                               platform::ecs::PostMatrix& post) {
        const platform::ecs::WorldMatrix* target = worlds.TryGet(beam.TargetEntity);
        // TargetPos is not refreshed from the entity, so a beam that loses its target heads for
        // the stored point.
        Step(beam, transform, post, target ? platform::engine::TranslationOf(target->Value) : beam.TargetPos, dt);
    });
}

}  // namespace battle
