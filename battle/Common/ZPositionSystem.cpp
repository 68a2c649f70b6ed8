#include "battle/Common/ZPositionSystem.h"

#include <cassert>
#include <cmath>

#include "battle/Common/XParent.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

namespace {

// Lower lies nearer the viewer; indexed by EEntityType 0 to 6.
constexpr float kClassOffset[] = {0.0f, 0.1f, -0.1f, 0.05f, -0.15f, -0.1f, -0.05f};
constexpr float kShadowZ = 0.05f;
// A tenth of a unit of height in the creature band: far below the spacing of two creatures, far
// above the float's resolution at these depths.
constexpr float kShadowStep = 0.0001f;

}  // namespace

platform::engine::float3 ZPositionSystem::GetPosZ(const EntityType& type, platform::engine::float3 sourcePos) {
    if (type.Value == EEntityType::Shadow) return {sourcePos.x, sourcePos.y, kShadowZ};
    float base = 0;
    if (type.ZOffset != 0) {
        base = type.ZOffset * 0.5f;
    } else {
        const auto v = static_cast<int32_t>(type.Value);
        assert(v >= 0 && v <= 6 && "EntityType outside the depth classes");
        if (v >= 0 && v <= 6) base = kClassOffset[v];
    }
    const float z = (std::fmod(sourcePos.y, 50.0f) / 1000.0f + base) + std::fmod(sourcePos.x, 50.0f) / 2000.0f;
    return {sourcePos.x, sourcePos.y, z};
}

float ZPositionSystem::ShadowZ(float ownerZ) { return ownerZ + kShadowStep; }

float ZPositionSystem::OwnerZ(const EntityType* ownerType, bool ownerIsRoot, platform::engine::float3 ownerPos) {
    return ownerType != nullptr && ownerIsRoot ? GetPosZ(*ownerType, ownerPos).z : ownerPos.z;
}

void ZPositionSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Roots_ = GetWorld().Query<const EntityType, platform::ecs::EntityTransform>();
    Roots_.WithNone<XParent, platform::ecs::Parent>();
}

void ZPositionSystem::OnUpdate() {
    Roots_.ParallelForEach([](const EntityType& type, platform::ecs::EntityTransform& t) {
        t.Position = GetPosZ(type, t.Position);
    });
}

}  // namespace battle
