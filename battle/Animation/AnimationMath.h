// Rotation arithmetic the animation systems need and the engine types do not offer: unclamped
// shortest-arc interpolation and the rotation part of a world matrix. Stateless, safe in jobs.
#pragma once

#include "platform/engine/Float4x4.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class AnimationMath {
public:
    using float3 = platform::engine::float3;
    using quaternion = platform::engine::quaternion;
    using float4x4 = platform::engine::float4x4;

    // Shortest-arc spherical interpolation of unit quaternions (b negated when the two lie on
    // opposite hemispheres, normalised linear interpolation once they are nearly equal). t is not
    // clamped: above 1 it turns past b.
    static quaternion Slerp(quaternion a, quaternion b, float t);
    // The rotation of a matrix built from rotation, scale (uniform or not, mirroring included) and
    // translation. False, with `out` untouched, when the matrix has a zero or non-finite axis.
    static bool RotationOf(const float4x4& m, quaternion& out);
};

}  // namespace battle
