// One body's state as the entity world hands it to the physics world before a step and takes it
// back after. The kind of body follows from what the entity has: no velocity makes it static; a
// velocity without mass, or with an inverse mass of 0, kinematic; otherwise dynamic.
#pragma once

#include "platform/engine/VectorTypes.h"
#include "platform/physics/BodyEntity.h"
#include "platform/physics/Collider.h"

namespace platform::physics {

enum class MotionType : uint8_t { Dynamic = 0, Kinematic = 1, Static = 2 };

struct BodyState {
    BodyEntity Entity;
    // Not owned; null puts the entity in no world. The world keeps its own reference while the
    // body lives.
    const Collider* Shape = nullptr;

    // In: the entity's transform. Only x, y and the rotation about z matter.
    // Out (dynamic and kinematic bodies): x and y after the step; z is left alone.
    engine::float3 Position;
    engine::quaternion Rotation;

    // In and out; only x and y reach the world, and only x and y are written back.
    engine::float3 LinearVelocity;
    bool HasVelocity = false;

    bool HasMass = false;
    float InverseMass = 0.0f;  // per unit mass; 0 means infinite mass

    float LinearDamping = 0.0f;  // per second, Box2D's rule: v *= 1 / (1 + dt * damping)
    float GravityFactor = 0.0f;

    constexpr MotionType Motion() const {
        if (!HasVelocity) return MotionType::Static;
        if (!HasMass || InverseMass == 0.0f) return MotionType::Kinematic;
        return MotionType::Dynamic;
    }
};

}  // namespace platform::physics
