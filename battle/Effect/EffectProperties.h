// The main record of every effect entity: the name later destroy requests use, its resource and its flip-book state.
#pragma once

#include <cstdint>

#include "battle/Effect/EffectMaterial.h"

namespace battle {

struct EffectProperties {
    uint32_t Uid = 0;  // 0: anonymous, never matched by a uid search
    int32_t ResourceId = 0;
    bool IsMaterial = false;  // the resource row has MaxFrame > 0
    EffectMaterial MaterialProperties;
};

}  // namespace battle
