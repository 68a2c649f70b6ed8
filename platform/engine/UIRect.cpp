/*
 * Tests the point in the object's local space, so inherited rotation and scale count and local
 * depth is ignored.
 */
#include "platform/engine/UIRect.h"

#include <cmath>

#include "platform/engine/SceneObject.h"

namespace platform::engine {

bool UIRect::Contains(float3 world) const {
    const float3 local = GetTransform().InverseTransformPoint(world);
    return std::fabs(local.x) <= Size.x * 0.5f && std::fabs(local.y) <= Size.y * 0.5f;
}

}  // namespace platform::engine
