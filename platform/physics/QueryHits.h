// What the world's queries report. Hits are planar; a hit position carries the query origin's z.
#pragma once

#include "platform/engine/VectorTypes.h"
#include "platform/physics/BodyEntity.h"
#include "platform/physics/CollisionFilter.h"

namespace platform::physics {

// A collider within an overlap sphere: its point closest to the sphere's centre (the centre itself
// when the centre lies inside it, at distance 0).
struct DistanceHit {
    BodyEntity Entity;
    engine::float3 Position;
    float Distance = 0.0f;
};

// A ray or sphere-cast hit at `Fraction` of the way from the start to the end.
struct CastHit {
    BodyEntity Entity;
    engine::float3 Position;
    engine::float3 SurfaceNormal;  // unit, z = 0
    float Fraction = 0.0f;
};

struct RaycastInput {
    engine::float3 Start;
    engine::float3 End;
    CollisionFilter Filter;
};

struct SphereCastInput {
    engine::float3 Start;
    engine::float3 End;
    float Radius = 0.0f;
    CollisionFilter Filter;
};

}  // namespace platform::physics
