// The geometry every battle rule shares. The battle plays on the XY plane; z is draw depth, carried
// along and never used as a direction.
//  - Compass angles: degrees, 0 toward +y, 90 toward +x, growing clockwise (Angle2Forward,
//    Forward2Angle, GetCirclePos; getHeading in radians).
//  - Rotation angles: degrees about +z, positive counter-clockwise (RotateForward, RotateQuaternion,
//    CalcSectorSplitForward, GetRotationFromSide), so turning a direction by +a lowers its compass
//    angle by a.
//  - Ellipse angles start at +x and run counter-clockwise (GetEllipsePosition).
// Trigonometry is evaluated in double on the float argument and narrowed right after each call, with
// single-precision constants, so results match bit for bit wherever they are computed.
// Stateless and allocation-free: safe on any thread and inside jobs.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "app/Utility/ESide.h"
#include "app/Utility/RandomSeed.h"
#include "platform/engine/VectorTypes.h"

namespace app {

class MathHelper {
public:
    using float2 = platform::engine::float2;
    using float3 = platform::engine::float3;
    using float4 = platform::engine::float4;
    using quaternion = platform::engine::quaternion;
    using Vector3 = platform::engine::Vector3;
    using Quaternion = platform::engine::Quaternion;

    static constexpr float Deg2Rad = 0.017453292f;
    static constexpr float Rad2Deg = 57.29578f;
    static constexpr float PI = 3.1415927f;

    // Conversions and tests.
    static float ToFloat(double d) { return static_cast<float>(d); }
    // Truncation toward zero; +infinity gives INT32_MIN, other out-of-range values saturate, NaN 0.
    static int32_t ToInt(double d);
    // f + 0.5 truncated toward zero: 2.5 gives 3, -1.3 gives 0, -1.7 gives -1.
    static int32_t Round(float f);
    // False with any NaN component; otherwise true when any component is non-zero. Inline: the
    // movement and hit loops test every bullet's directions several times a frame.
    static bool IsValid(float3 f) { return !IsNAN(f) && (f.x != 0.0f || f.y != 0.0f || f.z != 0.0f); }
    static bool IsNAN(float3 f) { return std::isnan(f.x) || std::isnan(f.y) || std::isnan(f.z); }
    static bool IsZero(float3 f) { return f.x == 0.0f && f.y == 0.0f && f.z == 0.0f; }
    static bool IsZero(float2 f) { return f.x == 0.0f && f.y == 0.0f; }
    static bool Float3Equip(float3 a, float3 b);          // within 0.001 on every component
    static bool Float4Equip(float4 a, float4 b);          // within 0.01 on every component
    static bool QuaternionEquip(quaternion a, quaternion b);  // within 0.001; q and -q differ
    // Decimal digits, sign ignored; the smallest int gives 10.
    static int32_t GetNumberLength(int32_t number);

    // Angles, directions and rotations.
    static float Radians(float a) { return a * Deg2Rad; }
    static float Degrees(float a) { return a * Rad2Deg; }
    static float Sin(float radians);
    static float Cos(float radians);
    static float3 Angle2Forward(float angle);
    // Compass angle of a direction in [0, 360); z is ignored and (0, 0) gives 0.
    static float Forward2Angle(float3 forward);
    static float3 GetCirclePos(float angle, float radius);
    static float3 GetEllipsePosition(float angle, float width, float height);
    // Degrees swept along a circle. A radius that is not positive (or NaN) is logged as an error
    // and replaced by 1.
    static float SpeedToCircleAngle(float speed, float deltaTime, float radius);
    // Rotated about z, then normalised: a zero direction gives NaN components.
    static float3 RotateForward(float3 direction, float angle);
    // Direction of shot idx of a fan: 0, -A, A, -2A, ... for an odd count (first shot off the centre
    // turns clockwise), -A/2, A/2, -3A/2, ... for an even one.
    static float3 CalcSectorSplitForward(int32_t splitCount, int32_t idx, float splitAngle, float3 sourceForward);
    // Side offset of parallel shot index: 0, d, -d, 2d, ... for an odd count, -d/2, d/2, -3d/2, ...
    // for an even one. It starts on the opposite side to the fan.
    static float CalcHorizSplitDist(int32_t count, int32_t index, float horizDist);
    // Unsigned angle in degrees, [0, 180].
    static float Angle(float3 from, float3 to);
    // Angle times the sign of dot(axis, cross(from, to)); 0 when that dot is 0.
    static float AngleSigned(float3 from, float3 to, float3 axis);
    // Like AngleSigned, but 0 for a zero vector and positive when the dot is 0.
    static float Vector3SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
    // Compass heading from self toward target in radians, [0, 2 pi].
    static float getHeading(float3 self, float3 target);
    // The rotation about z that turns +y toward the target.
    static quaternion headingToTarget(float3 self, float3 target);
    static quaternion getQuaternionByForward(float3 selfPos, float3 forward);
    static quaternion GetRotationFromSide(ESide side);
    // rotation x (turn by angle degrees about the local z axis).
    static quaternion RotateQuaternion(quaternion rotation, float angle);
    // Hamilton product lhs x rhs, formed in double and narrowed.
    static quaternion multipleRotation(quaternion lhs, quaternion rhs);
    static float3 Quaternion2Forward(quaternion q);

    // Positions, motion and screen.
    // A point on the ring [min, max) around pos; takes two draws from the given generator.
    static float3 RandomRangePos(RandomSeed& random, float3 pos, float min, float max);
    // Moves at most maxDistanceDelta toward target, reaching it exactly; a negative delta moves away.
    static float3 MoveTowards(float3 current, float3 target, float maxDistanceDelta);
    static Vector3 MoveToward(Vector3 current, Vector3 target, float maxDistanceDelta);
    // Reflects a valid direction on the normal (which is used as given); others come back unchanged.
    static float3 ReflectSafe(float3 direction, float3 normal);
    // screenBound is (left, bottom, right, top). The first edge crossed, in the order left, bottom,
    // right, top, decides the normal: (-1, 0, 0), (0, 1, 0), (1, 0, 0), (0, -1, 0); (0, 0, 0) and
    // false when none is.
    static bool CheckOutScreen(float3 pos, float radius, float4 screenBound, float3& normal);
    static float Distance(float3 a, float3 b);
    static float Distance(Vector3 a, Vector3 b);
    static float DistanceSq(float3 a, float3 b);
    static float DistanceSq(Vector3 a, Vector3 b);

    // Componentwise arithmetic in single precision, under the names scripts call.
    static constexpr float float_max() { return std::numeric_limits<float>::max(); }
    static constexpr float3 float3_negative(float3 a) { return -a; }
    static constexpr float2 float2_negative(float2 a) { return -a; }
    static constexpr Vector3 vector3_negative(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    static constexpr float3 float3_add(float3 a, float3 b) { return a + b; }
    static constexpr float2 float2_add(float2 a, float2 b) { return a + b; }
    static constexpr Vector3 vector3_add(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static constexpr float3 float3_minus(float3 a, float3 b) { return a - b; }
    static constexpr float2 float2_minus(float2 a, float2 b) { return a - b; }
    static constexpr Vector3 vector3_minus(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static constexpr float3 float3_multiply(float3 a, float b) { return a * b; }
    static constexpr float2 float2_multiply(float2 a, float b) { return a * b; }
    static constexpr Vector3 vector3_multiply(Vector3 a, float b) { return {a.x * b, a.y * b, a.z * b}; }
    static constexpr float3 float3_div(float3 a, float b) { return a / b; }
    static constexpr float2 float2_div(float2 a, float b) { return a / b; }
    static constexpr Vector3 vector3_div(Vector3 a, float b) { return {a.x / b, a.y / b, a.z / b}; }
    static constexpr Vector3 float3_to_vector3(float3 a) { return {a.x, a.y, a.z}; }
    static constexpr float3 vector3_to_float3(Vector3 a) { return {a.x, a.y, a.z}; }
    static constexpr Quaternion trans_quaternion(quaternion q) { return {q.x, q.y, q.z, q.w}; }
};

}  // namespace app
