// The matrix a view is drawn with after the entity's own pose: the view's own rotation with its
// columns scaled by its local scale, and no translation.
#pragma once

#include "platform/engine/Float4x4.h"
#include "platform/engine/SceneObject.h"

namespace battle {

inline platform::engine::float4x4 ViewPostMatrix(const platform::engine::SceneObject& view) {
    const platform::engine::Transform& t = view.GetTransform();
    const platform::engine::float3 scale = t.LocalScale();
    platform::engine::float4x4 m = platform::engine::float4x4::TRS({0, 0, 0}, t.LocalRotation(), 1.0f);
    m.c0 = m.c0 * scale.x;
    m.c1 = m.c1 * scale.y;
    m.c2 = m.c2 * scale.z;
    m.c3 = {0, 0, 0, 1};
    return m;
}

}  // namespace battle
