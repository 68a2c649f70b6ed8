// Draw depth: z of every entity that has no parent, recomputed each frame from its depth class and
// its x/y position, so that within a band lower sprites cover higher ones. Runs while paused.
#pragma once

#include "battle/Common/EntityType.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class ZPositionSystem : public platform::ecs::SystemBase {
public:
    // sourcePos with z replaced by the depth of the class at its x/y; the input z is ignored. Pure,
    // safe in jobs. A class outside 0 to 7 with a zero ZOffset is a caller's fault: asserted in
    // debug builds, offset 0 otherwise.
    static platform::engine::float3 GetPosZ(const EntityType& type, platform::engine::float3 sourcePos);
    // The depth of a shadow under an owner of the given depth: just behind it, so that the owner
    // always covers its own shadow (a fixed shadow depth would lie in front of every creature
    // deeper than it in the band).
    static float ShadowZ(float ownerZ);
    // The depth an owner has once this system ran this frame: a root with a class gets its class
    // depth at its place; anything else keeps its current z.
    static float OwnerZ(const EntityType* ownerType, bool ownerIsRoot, platform::engine::float3 ownerPos);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const EntityType, platform::ecs::EntityTransform> Roots_;
};

}  // namespace battle
