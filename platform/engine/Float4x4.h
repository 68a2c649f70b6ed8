// A 4x4 single-precision matrix in column-major layout (c0..c3 are columns), acting on column
// vectors: a point p maps to M * p.
#pragma once

#include "platform/engine/VectorTypes.h"

namespace platform::engine {

struct float4x4 {
    float4 c0{1, 0, 0, 0};
    float4 c1{0, 1, 0, 0};
    float4 c2{0, 0, 1, 0};
    float4 c3{0, 0, 0, 1};

    static constexpr float4x4 identity() { return {}; }

    // Translation, rotation, uniform scale. The quaternion goes through the standard formula
    // without normalisation, so the all-zero quaternion gives no rotation.
    static constexpr float4x4 TRS(float3 t, quaternion q, float s) {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        float4x4 m;
        m.c0 = {(1 - 2 * (yy + zz)) * s, (2 * (xy + wz)) * s, (2 * (xz - wy)) * s, 0};
        m.c1 = {(2 * (xy - wz)) * s, (1 - 2 * (xx + zz)) * s, (2 * (yz + wx)) * s, 0};
        m.c2 = {(2 * (xz + wy)) * s, (2 * (yz - wx)) * s, (1 - 2 * (xx + yy)) * s, 0};
        m.c3 = {t.x, t.y, t.z, 1};
        return m;
    }

    friend constexpr bool operator==(const float4x4&, const float4x4&) = default;
};

constexpr float4 operator*(const float4x4& m, float4 v) {
    return {m.c0.x * v.x + m.c1.x * v.y + m.c2.x * v.z + m.c3.x * v.w,
            m.c0.y * v.x + m.c1.y * v.y + m.c2.y * v.z + m.c3.y * v.w,
            m.c0.z * v.x + m.c1.z * v.y + m.c2.z * v.z + m.c3.z * v.w,
            m.c0.w * v.x + m.c1.w * v.y + m.c2.w * v.z + m.c3.w * v.w};
}

constexpr float4x4 operator*(const float4x4& a, const float4x4& b) {
    float4x4 r;
    r.c0 = a * b.c0;
    r.c1 = a * b.c1;
    r.c2 = a * b.c2;
    r.c3 = a * b.c3;
    return r;
}

// The translation part (where the origin goes).
constexpr float3 TranslationOf(const float4x4& m) { return {m.c3.x, m.c3.y, m.c3.z}; }

}  // namespace platform::engine
