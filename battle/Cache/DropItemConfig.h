// A "DropItem" row as the battle reads it.
#pragma once

#include <cstdint>

#include "app/Game/EDropItemAction.h"

namespace battle {

// All members default to zero or false, so DropItemConfig{} is the blank row that ScanConfigRows
// copies out on a miss; tell a miss by its return value.
struct DropItemConfig {
    int32_t Id = 0;
    int32_t ResourceId = 0;
    float Scale = 0;
    float Speed = 0;
    float Acceleration = 0;
    int32_t PickupSound = 0;
    float DestroyDelay = 0;
    bool AutoFly = false;
    bool EndFly = false;
    bool CanMagnet = false;
    int32_t InMapLevel = 0;
    app::EDropItemAction Action{};
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
};

}  // namespace battle
