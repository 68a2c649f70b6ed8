#include "platform/physics/PhysicsStepSystem.h"

namespace platform::physics {
namespace {

// The column of an optional component in a table; null when the table has none.
template <class T>
T* ColumnData(ecs::Archetype& a) {
    const int32_t c = a.ColumnOf(ecs::TypeIdOf<T>());
    return c < 0 ? nullptr : reinterpret_cast<T*>(a.ColumnAt(c).Data);
}

}  // namespace

void PhysicsStepSystem::OnCreate() {
    ecs::World& w = GetWorld();
    Bodies_ = Query<ecs::EntityTransform, const BodyCollider, const BodyWorldIndex>();
    BodyTables_ = &w.ResolveQuery(Bodies_.Desc());
    w.SetResource<PhysicsWorld>(&Physics_);
}

void PhysicsStepSystem::OnDestroy() {
    if (GetWorld().GetResource<PhysicsWorld>() == &Physics_) GetWorld().SetResource<PhysicsWorld>(nullptr);
}

void PhysicsStepSystem::Gather(ecs::Archetype& a, const ecs::QueryMatch& m) {
    auto* transforms = reinterpret_cast<ecs::EntityTransform*>(a.ColumnAt(m.Columns[0]).Data);
    const auto* colliders = reinterpret_cast<const BodyCollider*>(a.ColumnAt(m.Columns[1]).Data);
    const auto* indices = reinterpret_cast<const BodyWorldIndex*>(a.ColumnAt(m.Columns[2]).Data);
    BodyVelocity* velocities = ColumnData<BodyVelocity>(a);
    const BodyMass* masses = ColumnData<BodyMass>(a);
    const BodyDamping* dampings = ColumnData<BodyDamping>(a);
    const BodyGravityFactor* gravities = ColumnData<BodyGravityFactor>(a);
    const ecs::Entity* entities = a.Entities();
    // Room for every row, trimmed afterwards: the rows are written in place.
    size_t n = States_.size();
    States_.resize(n + a.Count());
    Targets_.resize(n + a.Count());
    BodyState* states = States_.data();
    WriteBack* targets = Targets_.data();
    ecs::detail::ForEachRow(a, m, 0, a.Count(), [&](uint32_t r) {
        if (!colliders[r].Value || indices[r].Value != WorldIndex_) return;
        ecs::EntityTransform& transform = transforms[r];
        BodyState& s = states[n];
        s.Entity = BodyEntityOf(entities[r]);
        s.Shape = colliders[r].Value.get();
        s.Position = transform.Position;
        s.Rotation = transform.Rotation;
        s.HasVelocity = velocities != nullptr;
        s.LinearVelocity = velocities ? velocities[r].Linear : engine::float3{};
        s.HasMass = masses != nullptr;
        s.InverseMass = masses ? masses[r].InverseMass : 0.0f;
        s.LinearDamping = dampings ? dampings[r].Linear : 0.0f;
        s.GravityFactor = gravities ? gravities[r].Value : 0.0f;
        targets[n] = {&transform, velocities ? &velocities[r] : nullptr};
        ++n;
    });
    States_.resize(n);
    Targets_.resize(n);
}

void PhysicsStepSystem::OnUpdate() {
    ecs::World& w = GetWorld();
    States_.clear();
    Targets_.clear();
    w.RefreshQuery(*BodyTables_);
    w.BeginIteration();
    for (const ecs::QueryMatch& m : BodyTables_->Matches) {
        ecs::Archetype& a = w.ArchetypeAt(m.Archetype);
        if (a.Count()) Gather(a, m);
    }
    w.EndIteration();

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
