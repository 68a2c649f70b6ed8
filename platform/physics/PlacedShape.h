// A collider placed in the plane by its body's transform, and the exact geometry the queries
// answer with: closest points, sphere sweeps and outward normals. Box2D's own distance routines
// add a polygon skin and give midpoints for overlapping shapes, so the queries use these instead.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/engine/VectorTypes.h"
#include "platform/physics/Collider.h"

namespace platform::physics {

struct PlacedShape {
    ColliderType Type = ColliderType::Sphere;
    engine::float2 Center;            // world position of the collider's centre
    engine::float2 AxisX{1.0f, 0.0f}; // the body's x axis (cos, sin of its angle)
    engine::float2 HalfExtents;       // boxes
    float Radius = 0.0f;              // spheres

    static engine::float2 CenterOf(const Collider& collider, engine::float2 bodyPosition, engine::float2 bodyAxisX) {
        const engine::float3 c = collider.Center();
        // Most colliders sit on their body's origin: no turn to apply.
        return c.x == 0.0f && c.y == 0.0f
                   ? bodyPosition
                   : bodyPosition + engine::float2{bodyAxisX.x * c.x - bodyAxisX.y * c.y, bodyAxisX.y * c.x + bodyAxisX.x * c.y};
    }
    static PlacedShape Place(const Collider& collider, engine::float2 bodyPosition, engine::float2 bodyAxisX) {
        PlacedShape s;
        s.Type = collider.Type();
        s.AxisX = bodyAxisX;
        s.Center = CenterOf(collider, bodyPosition, bodyAxisX);
        if (s.Type == ColliderType::Sphere)
            s.Radius = collider.Radius();
        else
            s.HalfExtents = {collider.Size().x * 0.5f, collider.Size().y * 0.5f};
        return s;
    }
};

struct ClosestPoint {
    engine::float2 Point;
    bool Inside = false; // `Point` is the probe itself: it lies inside or on the shape
};

// The shape's point closest to `p`; `p` itself when it lies inside or on the shape. Inline: every
// overlap candidate goes through it.
inline ClosestPoint ClosestPointTo(const PlacedShape& shape, engine::float2 p) {
    if (shape.Type == ColliderType::Sphere) {
        const engine::float2 d = p - shape.Center;
        const float len = std::sqrt(d.x * d.x + d.y * d.y);
        if (len <= shape.Radius) return {p, true};
        return {shape.Center + d * (shape.Radius / len), false};
    }
    const engine::float2 d = p - shape.Center;
    const engine::float2 local{shape.AxisX.x * d.x + shape.AxisX.y * d.y, -shape.AxisX.y * d.x + shape.AxisX.x * d.y};
    const engine::float2 clamped{std::clamp(local.x, -shape.HalfExtents.x, shape.HalfExtents.x),
                                 std::clamp(local.y, -shape.HalfExtents.y, shape.HalfExtents.y)};
    if (clamped == local) return {p, true};
    return {shape.Center + engine::float2{shape.AxisX.x * clamped.x - shape.AxisX.y * clamped.y,
                                          shape.AxisX.y * clamped.x + shape.AxisX.x * clamped.y},
            false};
}

// The first fraction in [0, 1] at which a disc of `radius` moving from `start` by `translation`
// touches the shape; 0 when it already does at the start. False when it never does.
bool SweepDisc(const PlacedShape& shape, engine::float2 start, engine::float2 translation, float radius, float& fraction);

// The unit normal of a sweep's contact with the disc centre at `center`: from the shape's closest
// point towards the centre; when the centre lies inside or on the shape, the nearest face's outward
// normal for a box, and for a circle the way from its centre (against `direction` when they coincide).
engine::float2 ContactNormal(const PlacedShape& shape, engine::float2 center, engine::float2 direction);

}  // namespace platform::physics
