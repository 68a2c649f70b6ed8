// The record of every monster-built creature, enemy or ally: config id, side, spawn record, birth
// and centre positions, dynamic drop chances and the hit-reaction state.
#pragma once

#include <cstdint>

#include "app/Utility/ESide.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct MonsterProperties {
    int32_t Id = 0;  // monster config id
    app::ESide Side{};
    int32_t SpawnPointId = 0;
    platform::engine::float3 BornPos;
    platform::engine::float3 CenterPos;
    float DynamicExpDropProb = 0;
    float DynamicExpFactor = 0;
    float DynamicGoldDropProb = 0;
    float DynamicGoldFactor = 0;
    platform::engine::float3 DefaultMatrixScale;
    float HitTime = 0;
    float HitScaleX = 0;
    float HitScaleY = 0;
    float HitOffset = 0;
    float HitOffsetDelta = 0;
    float HitOffsetTimer = 0;
};

}  // namespace battle
