/*
 * Validates the dimensions of spheres and boxes before building them as shared, immutable
 * colliders; bad input is logged and yields null, so callers must check the result.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/engine/EngineLog.h"

namespace platform::physics {
namespace {

// Zero passes, so a sphere may be a single point. NaN and infinity both fail isfinite.
bool IsSize(float v) { return std::isfinite(v) && v >= 0.0f; }
bool IsPoint(engine::float3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

ColliderRef Collider::CreateSphere(engine::float3 center, float radius, CollisionFilter filter) {
    if (!IsSize(radius) || !IsPoint(center)) {
        engine::EngineLog::Error(fmt::format("Physics: sphere collider needs a finite centre and radius >= 0, got radius {}", radius));
        return nullptr;
    }
    // The private Key lets make_shared use the public constructor while keeping outside code from
    // naming it; shared ownership from the start is what Ref() relies on.
    return std::make_shared<const Collider>(Key{}, ColliderType::Sphere, center, radius, engine::float3{}, filter);
}

ColliderRef Collider::CreateBox(engine::float3 center, engine::float3 size, CollisionFilter filter) {
    if (!IsSize(size.x) || !IsSize(size.y) || !IsSize(size.z) || !IsPoint(center)) {
        engine::EngineLog::Error(fmt::format("Physics: box collider needs a finite centre and sizes >= 0, got {} x {} x {}",
                                             size.x, size.y, size.z));
        return nullptr;
    }
    return std::make_shared<const Collider>(Key{}, ColliderType::Box, center, 0.0f, size, filter);
}

}  // namespace platform::physics
