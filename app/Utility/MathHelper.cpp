/*
 * Converts between angles, directions and quaternions, and derives shot spreads, moves,
 * reflections and screen-edge hits from them. Results depend on the arguments alone, apart from
 * the random generator a caller passes in, which the draws advance. Angles in degrees become
 * radians first, then pass through Sin and Cos into a direction, a position or a rotation about z.
 * The Vector3 forms of distance and movement convert and hand over to the float3 ones.
 */
#include "app/Utility/MathHelper.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/EngineLog.h"
#include "platform/engine/NumericCast.h"

namespace app {
namespace {

using float2 = MathHelper::float2;
using float3 = MathHelper::float3;
using float4 = MathHelper::float4;
using quaternion = MathHelper::quaternion;
using Vector3 = MathHelper::Vector3;

float3 Cross(float3 a, float3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

float Acos(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }

float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }

// +1, -1, or 0 for 0 (and for NaN).
float Sign(float x) { return static_cast<float>((x > 0.0f) - (x < 0.0f)); }

// The rotation by radians about +z.
quaternion RotationZ(float radians) {
    // A quaternion holds the sine and cosine of half the angle: a 90 degree turn stores about
    // 0.7071 in both z and w.
    const float half = radians * 0.5f;
    return {0.0f, 0.0f, MathHelper::Sin(half), MathHelper::Cos(half)};
}

// v rotated by q: v + w t + q.xyz x t with t = 2 (q.xyz x v).
float3 Rotate(quaternion q, float3 v) {
    // This short form holds for a unit quaternion; another length would distort the result.
    const float3 axis{q.x, q.y, q.z};
    const float3 t = Cross(axis, v) * 2.0f;
    return v + t * q.w + Cross(axis, t);
}

}  // namespace

int32_t MathHelper::ToInt(double d) {
    // Tables and scripts rely on +infinity reading as the most negative int.
    if (d == std::numeric_limits<double>::infinity()) return std::numeric_limits<int32_t>::min();
    return platform::engine::SaturatingCast<int32_t>(d);
}

// The sum is formed in double because a float sum can round up: 0.49999997 + 0.5 would become 1,
// where here it truncates to 0.
int32_t MathHelper::Round(float f) { return platform::engine::SaturatingCast<int32_t>(static_cast<double>(f) + 0.5); }

bool MathHelper::Float3Equip(float3 a, float3 b) {
    return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f && std::fabs(a.z - b.z) < 0.001f;
}

bool MathHelper::Float4Equip(float4 a, float4 b) {
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f && std::fabs(a.z - b.z) < 0.01f &&
           std::fabs(a.w - b.w) < 0.01f;
}

bool MathHelper::QuaternionEquip(quaternion a, quaternion b) {
    return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f && std::fabs(a.z - b.z) < 0.001f &&
           std::fabs(a.w - b.w) < 0.001f;
}

int32_t MathHelper::GetNumberLength(int32_t number) {
    // Divide rather than take the absolute value: the smallest int has no positive twin.
    int32_t count = 1;
    // Each division drops one digit and keeps the sign: -120 becomes -12, then -1, and count ends
    // at 3.
    while ((number < -9 || number > 9) && count < 10) {
        number /= 10;
        ++count;
    }
    return count;
}

float MathHelper::Sin(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

float MathHelper::Cos(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }

float3 MathHelper::Angle2Forward(float angle) {
    const float r = angle * Deg2Rad;
    return {Sin(r), Cos(r), 0.0f};
}

float MathHelper::Forward2Angle(float3 forward) {
    // Passing x before y measures clockwise from +y. (-1, 0, 0) gives -90, which the wrap below
    // turns into 270.
    float angle = Atan2(forward.x, forward.y) * Rad2Deg;
    if (angle < 0.0f) angle += 360.0f;
    return angle;
}

float3 MathHelper::GetCirclePos(float angle, float radius) {
    const float r = angle * Deg2Rad;
    return {Sin(r) * radius, Cos(r) * radius, 0.0f};
}

// width and height act as half axes: angle 0 lands at (width, 0, 0).
float3 MathHelper::GetEllipsePosition(float angle, float width, float height) {
    const float r = angle * Deg2Rad;
    return {Cos(r) * width, Sin(r) * height, 0.0f};
}

float MathHelper::SpeedToCircleAngle(float speed, float deltaTime, float radius) {
    if (!(radius > 0.0f)) {
        // Straight to the engine's error log, not through Dbg.
        platform::engine::EngineLog::Error("speedToCircleAngle error, radius <= 0");
        radius = 1.0f;
    }
    // Arc length over radius is the angle in radians: speed 10 for 0.1 s on radius 2 gives 0.5,
    // about 28.65 degrees.
    return speed * deltaTime / radius * 180.0f / PI;
}

float3 MathHelper::RotateForward(float3 direction, float angle) {
    return Normalize(Rotate(RotationZ(angle * Deg2Rad), direction));
}

float3 MathHelper::CalcSectorSplitForward(int32_t splitCount, int32_t idx, float splitAngle, float3 sourceForward) {
    const bool odd = (splitCount & 1) == 1;
    float fanAngle = 0.0f;
    if (!(odd && idx == 0)) {
        // k counts the shots off the centre from 1; odd k turns negative, even k positive, by
        // ceil(k / 2) steps. In an odd count idx 3 gives k 3 and -2A. The 64-bit type keeps idx +
        // 1 from overflowing.
        const int64_t k = odd ? static_cast<int64_t>(idx) : static_cast<int64_t>(idx) + 1;
        const float n = static_cast<float>(std::ceil(static_cast<double>(k) / 2.0));
        float v = n * splitAngle;
        if (k % 2 != 0) v = -v;
        if (odd) {
            fanAngle = v;
        } else {
            const float half = splitAngle / 2.0f;
            // An even count has no centre shot, so each angle moves half a step inward: idx 2
            // gives k 3, v = -2A and the result -1.5A. The sign test presumes a positive
            // splitAngle.
            fanAngle = v < 0.0f ? v + half : v - half;
        }
    }
    return RotateForward(sourceForward, fanAngle);
}

float MathHelper::CalcHorizSplitDist(int32_t count, int32_t index, float horizDist) {
    const bool odd = count % 2 == 1;
    if (odd && index == 0) return 0.0f;
    // k starts so that floor(k / 2) is the step: in an odd count index 1 gives k 2 and +d, index 2
    // gives k 3 and -d. In an even one index 0 gives k 2, v = d, w = -d and the result -d/2.
    const int64_t k = static_cast<int64_t>(index) + (odd ? 1 : 2);
    const float n = static_cast<float>(std::floor(static_cast<double>(k) / 2.0));
    float v = n * horizDist;
    if (k % 2 != 0) v = -v;
    if (odd) return v;
    const float w = -v;
    const float half = horizDist / 2.0f;
    return w < 0.0f ? w + half : w - half;
}

float MathHelper::Angle(float3 from, float3 to) {
    // Rounding can push the dot of two unit vectors just past 1, where the arc cosine would be
    // NaN.
    const float dot = std::clamp(Dot(Normalize(from), Normalize(to)), -1.0f, 1.0f);
    return Acos(dot) * Rad2Deg;
}

// About +z, from +y to +x gives -90. Exactly opposite vectors have a zero cross product and so
// give 0, where Vector3SignedAngle gives 180.
float MathHelper::AngleSigned(float3 from, float3 to, float3 axis) {
    return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

float MathHelper::Vector3SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float fromSq = from.x * from.x + from.y * from.y + from.z * from.z;
    const float toSq = to.x * to.x + to.y * to.y + to.z * to.z;
    const float denominator = static_cast<float>(std::sqrt(static_cast<double>(fromSq * toSq)));
    float unsignedAngle = 0.0f;
    if (!(denominator < 1e-15f)) {
        const float dot = from.x * to.x + from.y * to.y + from.z * to.z;
        unsignedAngle = Acos(std::clamp(dot / denominator, -1.0f, 1.0f)) * Rad2Deg;
    }
    const double cx = static_cast<double>(from.y) * to.z - static_cast<double>(from.z) * to.y;
    const double cy = static_cast<double>(from.z) * to.x - static_cast<double>(from.x) * to.z;
    const double cz = static_cast<double>(from.x) * to.y - static_cast<double>(from.y) * to.x;
    const double side = axis.x * cx + axis.y * cy + axis.z * cz;
    return side < 0.0 ? -unsignedAngle : unsignedAngle;
}

// Self minus target points backward; adding PI turns it round and lifts it out of the negative
// range. Coinciding points give PI.
float MathHelper::getHeading(float3 self, float3 target) { return Atan2(self.x - target.x, self.y - target.y) + PI; }

quaternion MathHelper::headingToTarget(float3 self, float3 target) {
    // Negated because headings grow clockwise and rotations counter-clockwise. A target straight
    // above has heading 2 pi, so the result is about (0, 0, 0, -1): no turn, yet QuaternionEquip
    // tells it from the identity.
    const float half = -getHeading(self, target) / 2.0f;
    return {0.0f, 0.0f, Sin(half), Cos(half)};
}

quaternion MathHelper::getQuaternionByForward(float3 selfPos, float3 forward) {
    // Only the direction matters; the long reach keeps the rounding of the added position small
    // against it. A zero forward makes both points coincide and gives a half turn.
    return headingToTarget(selfPos, selfPos + forward * 100000.0f);
}

quaternion MathHelper::GetRotationFromSide(ESide side) {
    switch (side) {
        case ESide::Down: return {0.0f, 0.0f, 1.0f, -4.371139e-8f};
        case ESide::Left: return {0.0f, 0.0f, -0.70710677f, 0.70710677f};
        case ESide::Right: return {0.0f, 0.0f, 0.70710677f, 0.70710677f};
        case ESide::Up: break;
    }
    return quaternion::identity();
}

quaternion MathHelper::RotateQuaternion(quaternion rotation, float angle) {
    // Multiplying on the right turns in the local frame; swapping the factors would turn about the
    // parent's z axis.
    return rotation * RotationZ(angle * Deg2Rad);
}

quaternion MathHelper::multipleRotation(quaternion lhs, quaternion rhs) {
    const double lx = lhs.x, ly = lhs.y, lz = lhs.z, lw = lhs.w;
    const double rx = rhs.x, ry = rhs.y, rz = rhs.z, rw = rhs.w;
    return {static_cast<float>(lw * rx + lx * rw + ly * rz - lz * ry),
            static_cast<float>(lw * ry + ly * rw + lz * rx - lx * rz),
            static_cast<float>(lw * rz + lz * rw + lx * ry - ly * rx),
            static_cast<float>(lw * rw - lx * rx - ly * ry - lz * rz)};
}

// Forward here is +z, so a rotation purely about z returns (0, 0, 1).
float3 MathHelper::Quaternion2Forward(quaternion q) { return Normalize(Rotate(q, {0.0f, 0.0f, 1.0f})); }

float3 MathHelper::RandomRangePos(RandomSeed& random, float3 pos, float min, float max) {
    // The angle is drawn before the distance; swapping the draws would give other positions for
    // the same seed.
    const float3 direction = Angle2Forward(360.0f * random.NextFloat());
    const float distance = (max - min) * random.NextFloat() + min;
    return pos + direction * distance;
}

float3 MathHelper::MoveTowards(float3 current, float3 target, float maxDistanceDelta) {
    const float3 d = target - current;
    const double dx = d.x, dy = d.y, dz = d.z;
    const float sq = static_cast<float>(dx * dx + dy * dy + dz * dz);
    const double maxDelta = maxDistanceDelta;
    // Squaring loses the sign, so without the sign test a delta of -10 would count as arriving
    // from up to 10 away. The zero test also keeps the division below from being 0 / 0.
    if (sq == 0.0f || (maxDistanceDelta >= 0.0f && maxDelta * maxDelta >= static_cast<double>(sq))) return target;
    const float distance = std::sqrt(sq);
    return {current.x + d.x / distance * maxDistanceDelta, current.y + d.y / distance * maxDistanceDelta,
            current.z + d.z / distance * maxDistanceDelta};
}

Vector3 MathHelper::MoveToward(Vector3 current, Vector3 target, float maxDistanceDelta) {
    return float3_to_vector3(MoveTowards(vector3_to_float3(current), vector3_to_float3(target), maxDistanceDelta));
}

float3 MathHelper::ReflectSafe(float3 direction, float3 normal) {
    if (!IsValid(direction)) return direction;
    // Expects a unit normal, whose sign does not matter because it enters twice: (1, -1, 0) on (0,
    // 1, 0) or (0, -1, 0) gives (1, 1, 0).
    return direction - normal * 2.0f * Dot(direction, normal);
}

bool MathHelper::CheckOutScreen(float3 pos, float radius, float4 screenBound, float3& normal) {
    const float left = screenBound.x, bottom = screenBound.y, right = screenBound.z, top = screenBound.w;
    normal = {0.0f, 0.0f, 0.0f};
    // The circle's rim is tested, and touching an edge still counts as inside. The side normals
    // point outward, the bottom and top ones inward; ReflectSafe gives the same result for either
    // sense.
    if (pos.x - radius < left) {
        normal = {-1.0f, 0.0f, 0.0f};
    } else if (pos.y - radius < bottom) {
        normal = {0.0f, 1.0f, 0.0f};
    } else if (pos.x + radius > right) {
        normal = {1.0f, 0.0f, 0.0f};
    } else if (pos.y + radius > top) {
        normal = {0.0f, -1.0f, 0.0f};
    } else {
        return false;
    }
    return true;
}

float MathHelper::DistanceSq(float3 a, float3 b) {
    // z counts too, so two points at different draw depths are apart even when they overlap on the
    // plane.
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

float MathHelper::Distance(float3 a, float3 b) { return std::sqrt(DistanceSq(a, b)); }

float MathHelper::DistanceSq(Vector3 a, Vector3 b) { return DistanceSq(vector3_to_float3(a), vector3_to_float3(b)); }

float MathHelper::Distance(Vector3 a, Vector3 b) { return Distance(vector3_to_float3(a), vector3_to_float3(b)); }

}  // namespace app
