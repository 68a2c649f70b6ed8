/*
 * Turns orbiting effects and shifts them so that the centre of their circle stays put. OnUpdate
 * runs the same templated Step over two disjoint queries, one writing XLocal and one writing
 * EntityTransform. No orbit angle is stored: the pose left by one frame is the starting point of
 * the next.
 */
#include "battle/Animation/AnimationRotateSystem.h"

#include "app/Utility/MathHelper.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/BuffHelper.h"
#include "platform/engine/Transform.h"

namespace battle {

void AnimationRotateSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bound_ = Query<const AnimationRotateComponent, XLocal>();
    Free_ = Query<const AnimationRotateComponent, platform::ecs::EntityTransform>();
    // Keeps the queries disjoint; an entity with both poses would otherwise be stepped twice a
    // frame.
    Free_.WithNone<XLocal>();
    Rules_ = RuleLookups(GetWorld());
}

template <class Pose>
void AnimationRotateSystem::Step(const AnimationRotateComponent& orbit, Pose& pose, float dt, const RuleLookups& l) {
    constexpr platform::engine::float3 up{0, 1, 0};
    const platform::engine::quaternion q0 = pose.Rotation;
    const platform::engine::quaternion q1 = app::MathHelper::RotateQuaternion(q0, orbit.Speed * dt);
    pose.Rotation = q1;
    const platform::engine::float3 u0 = platform::engine::Rotate(q0, up);
    const platform::engine::float3 u1 = platform::engine::Rotate(q1, up);
    // Subtracting the old arm finds the centre and adding the new one leaves it. With Radius 2,
    // position (0, 2) and up turning from (0, 1) to (-1, 0), the entity lands on (-2, 0) around
    // (0, 0).
    pose.Position.x = pose.Position.x - orbit.Radius * u0.x + orbit.Radius * u1.x;
    pose.Position.y = pose.Position.y - orbit.Radius * u0.y + orbit.Radius * u1.y;
    pose.Position.z = orbit.LocalZ;
    if (orbit.UseAtkRange && l.Creatures.HasComponent(orbit.MasterCreature)) {
        float totalAddFactor = 0;
        // Computed from SourceScale rather than the current scale, so the range bonus does not
        // compound from frame to frame.
        pose.Scale = BuffHelper::CalcAtkRange(orbit.SourceScale, orbit.MasterCreature, l, totalAddFactor);
    }
}

// The template body lives in this source file, so a further pose type used from elsewhere needs
// its own instantiation here.
template void AnimationRotateSystem::Step(const AnimationRotateComponent&, XLocal&, float, const RuleLookups&);
template void AnimationRotateSystem::Step(const AnimationRotateComponent&, platform::ecs::EntityTransform&, float,
                                          const RuleLookups&);

void AnimationRotateSystem::OnUpdate() {
    auto& world = GetWorld();
    const std::optional<GlobalAspect> aspect = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!aspect || aspect->InPause()) return;
    const float dt = DeltaTime();
    const RuleLookups& l = Rules_;
    Bound_.ForEach([&](const AnimationRotateComponent& orbit, XLocal& pose) { Step(orbit, pose, dt, l); });
    Free_.ForEach([&](const AnimationRotateComponent& orbit, platform::ecs::EntityTransform& pose) {
        Step(orbit, pose, dt, l);
    });
}

}  // namespace battle
