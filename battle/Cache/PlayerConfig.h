// A "Character" row as the battle reads it.
#pragma once

#include <cstdint>

namespace battle {

struct PlayerConfig {
    int32_t Id = 0;
    float Scale = 0;
    float MoveSpeed = 0;
    float PickupRadius = 0;
    int32_t UpgradeEffect = 0;
    int32_t UpgradeSound = 0;
    int32_t HitEffect = 0;
    int32_t HitSound = 0;
    int32_t DieEffect = 0;
    int32_t DieSound = 0;
    float AimAngle = 0;
    bool ShowReloadNormal = false;
    bool ShowReloadUltimate = false;
};

}  // namespace battle
