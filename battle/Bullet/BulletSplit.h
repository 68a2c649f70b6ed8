// How a bullet splits: into a fan later, or side by side at once.
#pragma once

#include <cstdint>

namespace battle {

struct BulletSplit {
    int32_t SplitCount = 0;
    float SplitAngle = 0;
    float SplitTime = 0;
    int32_t SplitBulletId = 0;
    bool NextCanSplit = false;
    int32_t HorizCount = 0;
    float HorizDist = 0;
};

}  // namespace battle
