// The components through which an entity owns a body. An entity is in the physics world when it has
// a transform, a BodyCollider and a BodyWorldIndex; the other components decide the kind of body
// (see BodyState). Inertia is always infinite, so the angular parts never reach the world.
#pragma once

#include <cstdint>

#include "platform/engine/VectorTypes.h"
#include "platform/physics/Collider.h"

namespace platform::physics {

struct BodyCollider {
    ColliderRef Value;  // null: no body
};

// Which physics world the body lives in; the battle has one, index 0.
struct BodyWorldIndex {
    uint32_t Value = 0;
};

struct BodyVelocity {
    engine::float3 Linear;   // units per second
    engine::float3 Angular;  // radians per second; kept, never simulated
};

struct BodyMass {
    float InverseMass = 0.0f;          // 0: infinite mass (kinematic)
    engine::float3 InverseInertia;     // 0: infinite inertia
};

struct BodyDamping {
    float Linear = 0.0f;   // per second
    float Angular = 0.0f;  // kept, never simulated
};

struct BodyGravityFactor {
    float Value = 0.0f;
};

// An impulse at the body's centre of mass: the linear velocity grows by impulse × inverse mass and
// the angular velocity is left alone (inertia is infinite).
constexpr void ApplyImpulse(BodyVelocity& velocity, const BodyMass& mass, engine::float3 impulse) {
    velocity.Linear += impulse * mass.InverseMass;
}

}  // namespace platform::physics
