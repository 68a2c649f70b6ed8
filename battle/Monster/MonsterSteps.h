// Vector steps of the monster systems that must stay finite: a monster standing exactly on the
// point it walks to has no direction, and that is a zero direction here, never NaN.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/engine/VectorTypes.h"

namespace battle::MonsterSteps {

using platform::engine::float3;

inline float LengthSq(float3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

using platform::engine::NormalizeOrZero;

// The drop places around a dead monster: 0 is the monster's own position, then ring g (radius
// 1.5 g) holds 6 g places at j x 60 / g degrees, 0 = +y, each ring filled before the next.
inline float3 DropPlace(float3 center, int32_t index, float3 (*circlePos)(float, float)) {
    if (index <= 0) return center;
    int32_t ring = 1;
    int32_t first = 1;  // index of the ring's first place
    while (index >= first + 6 * ring) {
        first += 6 * ring;
        ++ring;
    }
    const float angle = static_cast<float>(index - first) * (60.0f / static_cast<float>(ring));
    const float3 offset = circlePos(angle, 1.5f * static_cast<float>(ring));
    return {center.x + offset.x, center.y + offset.y, center.z};
}

}  // namespace battle::MonsterSteps
