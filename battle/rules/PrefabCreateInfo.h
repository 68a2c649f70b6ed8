// One resource row resolved for instantiation; an unknown resource resolves to the bare template.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"

namespace battle {

struct PrefabCreateInfo {
    platform::ecs::Entity Prefab;  // the row's template, or GlobalPrefabs.Empty (UseHybrid or unknown)
    float PrefabScale = 1;         // the row's Scale
    bool UseHybrid = false;
    float ZOffset = 0;             // when not 0, half of it replaces the draw-depth class offset
    bool PrefabLoop = true;
    int32_t ResourceId = 0;
    float Alpha = 1;
};

}  // namespace battle
