/*
 * Blends unit quaternions and extracts a unit quaternion from the axes of a matrix. The two public
 * functions do not call each other but share Normalized, through which both the near-equal blend
 * and the end of the matrix conversion pass. Neither keeps state between calls.
 */
#include "battle/Animation/AnimationMath.h"

#include <cmath>

namespace battle {

using platform::engine::Dot;
using platform::engine::float3;
using platform::engine::Length;
using platform::engine::quaternion;

namespace {
constexpr float NearlyEqualDot = 0.9995f;

quaternion Normalized(quaternion q) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(len > 0) || !std::isfinite(len)) return q;
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}
}  // namespace

quaternion AnimationMath::Slerp(quaternion a, quaternion b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Besides keeping sinTheta away from zero, this takes dots that rounding has pushed above 1,
    // for which acos would give NaN.
    if (d >= NearlyEqualDot) {
        return Normalized({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                           a.w + (b.w - a.w) * t});
    }
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1; at t = 2 wa is -1, which carries the
    // turn past b.
    const float wa = std::sin((1 - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

bool AnimationMath::RotationOf(const float4x4& m, quaternion& out) {
    float3 x{m.c0.x, m.c0.y, m.c0.z};
    float3 y{m.c1.x, m.c1.y, m.c1.z};
    float3 z{m.c2.x, m.c2.y, m.c2.z};
    const float lx = Length(x), ly = Length(y), lz = Length(z);
    if (!(lx > 0) || !(ly > 0) || !(lz > 0) || !std::isfinite(lx + ly + lz)) return false;
    x = x / lx;
    y = y / ly;
    z = z / lz;
    // A mirrored matrix has no rotation of its own; take the mirror out on x.
    const float3 yz{y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x};
    if (Dot(x, yz) < 0) x = -x;
    // The standard conversion, with the largest of the four terms as divisor.
    const float trace = x.x + y.y + z.z;
    quaternion q;
    // A half turn about x has trace -1 and takes the x branch instead, where s is 4 and q becomes
    // (1, 0, 0, 0).
    if (trace > 0) {
        const float s = std::sqrt(trace + 1) * 2;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, s / 4};
    } else if (x.x > y.y && x.x > z.z) {
        const float s = std::sqrt(1 + x.x - y.y - z.z) * 2;
        q = {s / 4, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    } else if (y.y > z.z) {
        const float s = std::sqrt(1 + y.y - x.x - z.z) * 2;
        q = {(y.x + x.y) / s, s / 4, (z.y + y.z) / s, (z.x - x.z) / s};
    } else {
        const float s = std::sqrt(1 + z.z - x.x - y.y) * 2;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, s / 4, (x.y - y.x) / s};
    }
    out = Normalized(q);
    return true;
}

}  // namespace battle
