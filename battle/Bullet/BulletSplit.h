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
    // How many splits made this bullet. A row names its own splitting bullet as the fan child
    // (or two rows name each other), so without a bound the fan would split again for ever, each
    // time multiplying the bullets.
    int32_t Generation = 0;
    static constexpr int32_t MaxGeneration = 4;
    // The most bullets one split makes, whatever buffs raise the counts to.
    static constexpr int32_t MaxChildren = 1024;
};

}  // namespace battle
