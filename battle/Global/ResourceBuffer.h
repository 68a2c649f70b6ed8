// One loaded row of the "Resource" table: how an entity of that resource is made and shown.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct ResourceBuffer {
    int32_t ResourceId = 0;
    bool UseHybrid = false;       // shown by a scene-object view (animated template)
    platform::ecs::Entity Prefab; // null for UseHybrid rows
    int32_t MaxFrame = 0;         // frames of a material flip-book; -1 for other rows
    int32_t FrameRate = 0;
    float ZOffset = 0;
    float Alpha = 0;
    bool Loop = false;
    float Scale = 0;
    platform::engine::float3 PrefabScale;
    platform::engine::quaternion PrefabRotation{0, 0, 0, 0};

    friend bool operator==(const ResourceBuffer&, const ResourceBuffer&) = default;

    template <class F>
    void VisitEntities(F&& f) { f(Prefab); }
};

}  // namespace battle
