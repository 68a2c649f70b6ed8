#include "platform/physics/PhysicsStepSystem.h"

namespace platform::physics {

void PhysicsStepSystem::OnCreate() {
    ecs::World& w = GetWorld();
    Bodies_ = Query<ecs::EntityTransform, const BodyCollider, const BodyWorldIndex>();
    Velocities_ = Lookup<BodyVelocity>();
    Masses_ = Lookup<BodyMass>();
    Dampings_ = Lookup<BodyDamping>();
    GravityFactors_ = Lookup<BodyGravityFactor>();
    w.SetResource<PhysicsWorld>(&Physics_);
}

void PhysicsStepSystem::OnDestroy() {
    if (GetWorld().GetResource<PhysicsWorld>() == &Physics_) GetWorld().SetResource<PhysicsWorld>(nullptr);
}

void PhysicsStepSystem::OnUpdate() {
    States_.clear();
    Targets_.clear();
    Bodies_.ForEach([&](ecs::Entity e, ecs::EntityTransform& transform, const BodyCollider& collider,
                        const BodyWorldIndex& index) {
        if (!collider.Value || index.Value != WorldIndex_) return;
        BodyState s;
        s.Entity = BodyEntityOf(e);
        s.Shape = collider.Value.get();
        s.Position = transform.Position;
        s.Rotation = transform.Rotation;
        // Found once, read four times.
        const ecs::EntityLocation at = Velocities_.Locate(e);
        BodyVelocity* velocity = Velocities_.TryGet(at);
        if (velocity) {
            s.HasVelocity = true;
            s.LinearVelocity = velocity->Linear;
        }
        if (const BodyMass* mass = Masses_.TryGet(at)) {
            s.HasMass = true;
            s.InverseMass = mass->InverseMass;
        }
        if (const BodyDamping* damping = Dampings_.TryGet(at)) s.LinearDamping = damping->Linear;
        if (const BodyGravityFactor* gravity = GravityFactors_.TryGet(at)) s.GravityFactor = gravity->Value;
        States_.push_back(s);
        Targets_.push_back({&transform, velocity});
    });

    Physics_.Step(States_);

    for (size_t i = 0; i < States_.size(); ++i) {
        const BodyState& s = States_[i];
        const WriteBack& t = Targets_[i];
        if (!t.Velocity) continue;  // static: nothing moved
        t.Transform->Position.x = s.Position.x;
        t.Transform->Position.y = s.Position.y;
        t.Velocity->Linear.x = s.LinearVelocity.x;
        t.Velocity->Linear.y = s.LinearVelocity.y;
    }
}

}  // namespace platform::physics
