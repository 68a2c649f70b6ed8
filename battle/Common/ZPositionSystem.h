// Draw depth: z of every entity that has no parent, recomputed each frame from its depth class and
// its x/y position, so that within a band lower sprites cover higher ones. Runs while paused.
#pragma once

#include <cassert>
#include <cmath>
#include <cstdint>

#include "battle/Common/EntityType.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

namespace depth_detail {

// Lower lies nearer the viewer; indexed by EEntityType 0 to 6.
inline constexpr float kClassOffset[] = {0.0f, 0.1f, -0.1f, 0.05f, -0.15f, -0.1f, -0.05f};
inline constexpr float kShadowZ = 0.05f;
inline constexpr float kBand = 50.0f;

// std::fmod(v, 50) bit for bit, without the library call (the depth of every posed entity takes
// two a frame). Below 50 in magnitude the remainder is v itself. Below 2^24 every float is a
// multiple of its own ulp, which is at most 1 and divides 50n, so v − 50n is a non-zero multiple
// of it whenever v is not a multiple of 50: the double quotient, off by at most 2^-53 of itself,
// cannot round across an integer, and v − 50n (under 50, a multiple of that ulp) is exact in
// double and in float. A zero remainder keeps the dividend's sign, as fmod's does. Larger values,
// infinities and NaN go to the library.
inline float BandRemainder(float v) {
    const float a = std::fabs(v);
    if (a < kBand) return v;
    if (a < 0x1p24f) {
        const double d = v;
        const double n = std::trunc(d / static_cast<double>(kBand));
        return std::copysign(static_cast<float>(d - n * static_cast<double>(kBand)), v);
    }
    return std::fmod(v, kBand);
}

}  // namespace depth_detail

class ZPositionSystem : public platform::ecs::SystemBase {
public:
    // sourcePos with z replaced by the depth of the class at its x/y; the input z is ignored. Pure,
    // safe in jobs. A class outside 0 to 7 with a zero ZOffset is a caller's fault: asserted in
    // debug builds, offset 0 otherwise.
    static platform::engine::float3 GetPosZ(const EntityType& type, platform::engine::float3 sourcePos) {
        using namespace depth_detail;
        if (type.Value == EEntityType::Shadow) return {sourcePos.x, sourcePos.y, kShadowZ};
        float base = 0;
        if (type.ZOffset != 0) {
            base = type.ZOffset * 0.5f;
        } else {
            const auto v = static_cast<int32_t>(type.Value);
            assert(v >= 0 && v <= 6 && "EntityType outside the depth classes");
            if (v >= 0 && v <= 6) base = kClassOffset[v];
        }
        const float z = (BandRemainder(sourcePos.y) / 1000.0f + base) + BandRemainder(sourcePos.x) / 2000.0f;
        return {sourcePos.x, sourcePos.y, z};
    }
    // The depth of a shadow under an owner of the given depth: just behind it, so that the owner
    // always covers its own shadow (a fixed shadow depth would lie in front of every creature
    // deeper than it in the band).
    static float ShadowZ(float ownerZ) {
        // A tenth of a unit of height in the creature band: far below the spacing of two
        // creatures, far above the float's resolution at these depths.
        constexpr float kShadowStep = 0.0001f;
        return ownerZ + kShadowStep;
    }
    // The depth an owner has once this system ran this frame: a root with a class gets its class
    // depth at its place; anything else keeps its current z.
    static float OwnerZ(const EntityType* ownerType, bool ownerIsRoot, platform::engine::float3 ownerPos) {
        return ownerType != nullptr && ownerIsRoot ? GetPosZ(*ownerType, ownerPos).z : ownerPos.z;
    }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const EntityType, platform::ecs::EntityTransform> Roots_;
};

}  // namespace battle
