// Plain value types of two, three and four single-precision floats, the rotation quaternion and the
// engine's own vector type. Only the arithmetic every caller shares lives here; geometry rules are
// the application's (MathHelper).
#pragma once

#include <cmath>

namespace platform::engine {

struct float2 {
    float x = 0, y = 0;
    constexpr float2() = default;
    constexpr float2(float x_, float y_) : x(x_), y(y_) {}
    friend constexpr float2 operator+(float2 a, float2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr float2 operator-(float2 a, float2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr float2 operator-(float2 a) { return {-a.x, -a.y}; }
    friend constexpr float2 operator*(float2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr float2 operator*(float s, float2 a) { return {a.x * s, a.y * s}; }
    friend constexpr float2 operator/(float2 a, float s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(float2 a, float2 b) = default;
};

struct float3 {
    float x = 0, y = 0, z = 0;
    constexpr float3() = default;
    constexpr float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    friend constexpr float3 operator+(float3 a, float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr float3 operator-(float3 a, float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr float3 operator-(float3 a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr float3 operator*(float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr float3 operator*(float s, float3 a) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr float3 operator*(float3 a, float3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend constexpr float3 operator/(float3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    constexpr float3& operator+=(float3 b) { x += b.x; y += b.y; z += b.z; return *this; }
    constexpr float3& operator-=(float3 b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    constexpr float3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    friend constexpr bool operator==(float3 a, float3 b) = default;
};

struct float4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr float4() = default;
    constexpr float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    friend constexpr float4 operator+(float4 a, float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend constexpr float4 operator-(float4 a, float4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend constexpr float4 operator*(float4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
    friend constexpr bool operator==(float4 a, float4 b) = default;
};

// A rotation (x, y, z, w); identity is (0, 0, 0, 1). Not normalised implicitly.
constexpr float Dot(float2 a, float2 b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(float3 a, float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(float2 v) { return std::sqrt(Dot(v, v)); }
inline float Length(float3 v) { return std::sqrt(Dot(v, v)); }
// Multiplies by the reciprocal of the length, so a zero vector gives NaN (0 x infinity); callers that
// need a fallback test the result.
inline float3 Normalize(float3 v) { return v * (1.0f / Length(v)); }
// The unit vector along v; zero for a zero or non-finite v, so a direction never carries a NaN.
inline float3 NormalizeOrZero(float3 v) {
    const float len = Length(v);
    if (!(len > 0) || !std::isfinite(len)) return {};
    return v / len;
}

struct quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr quaternion() = default;
    constexpr quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr quaternion identity() { return {0, 0, 0, 1}; }
    friend constexpr bool operator==(quaternion a, quaternion b) = default;
};

// Hamilton product: applying b, then a.
constexpr quaternion operator*(quaternion a, quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The engine's own vector and rotation types: same layout as float3 and quaternion, kept distinct
// because scripts and scene objects speak in them.
struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    friend constexpr bool operator==(Vector3 a, Vector3 b) = default;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    friend constexpr bool operator==(Quaternion a, Quaternion b) = default;
};

// RGBA colour with components in 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend constexpr bool operator==(Color x, Color y) = default;
};

static_assert(sizeof(float3) == 12 && sizeof(Vector3) == 12);
static_assert(sizeof(quaternion) == 16 && sizeof(float4) == 16);

}  // namespace platform::engine
