// A collider placed in the plane by its body's transform, and the exact geometry the queries
// answer with: closest points, sphere sweeps and outward normals. Box2D's own distance routines
// add a polygon skin and give midpoints for overlapping shapes, so the queries use these instead.
#pragma once

#include "platform/engine/VectorTypes.h"
#include "platform/physics/Collider.h"

namespace platform::physics {

struct PlacedShape {
    ColliderType Type = ColliderType::Sphere;
    engine::float2 Center;            // world position of the collider's centre
    engine::float2 AxisX{1.0f, 0.0f}; // the body's x axis (cos, sin of its angle)
    engine::float2 HalfExtents;       // boxes
    float Radius = 0.0f;              // spheres

    static PlacedShape Place(const Collider& collider, engine::float2 bodyPosition, engine::float2 bodyAxisX);
};

struct ClosestPoint {
    engine::float2 Point;
    bool Inside = false; // `Point` is the probe itself: it lies inside or on the shape
};

// The shape's point closest to `p`; `p` itself when it lies inside or on the shape.
ClosestPoint ClosestPointTo(const PlacedShape& shape, engine::float2 p);

// The first fraction in [0, 1] at which a disc of `radius` moving from `start` by `translation`
// touches the shape; 0 when it already does at the start. False when it never does.
bool SweepDisc(const PlacedShape& shape, engine::float2 start, engine::float2 translation, float radius, float& fraction);

// The unit normal of a sweep's contact with the disc centre at `center`: from the shape's closest
// point towards the centre; when the centre lies inside or on the shape, the nearest face's outward
// normal for a box, and for a circle the way from its centre (against `direction` when they coincide).
engine::float2 ContactNormal(const PlacedShape& shape, engine::float2 center, engine::float2 direction);

}  // namespace platform::physics
