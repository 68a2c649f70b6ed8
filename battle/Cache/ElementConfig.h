// An "Element" row as the battle reads it.
#pragma once

#include <cstdint>

#include "app/Game/EElement.h"

namespace battle {

struct ElementConfig {
    app::EElement Id{};
    int32_t BuffId = 0;
    int32_t NeedLayer = 0;
    int32_t AdvBuffId = 0;
    bool CleanBasicBuff = false;
    bool AllowOverlap = false;
    app::EElement EffectiveElement{};
    float EffectiveDamageFactor = 0;
    app::EElement SuppressedElementId{};
    float SuppressedDamageFactor = 0;
};

}  // namespace battle
