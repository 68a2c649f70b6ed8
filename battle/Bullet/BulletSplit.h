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
    // The splitting bullet's depth budget; its children carry one less. A row may name its own
    // splitting bullet as the fan child (or two rows name each other), and the budget is what
    // stops such a fan from splitting again for ever.
    int32_t DepthBudget = 0;
    // The most bullets one split makes, whatever buffs raise the counts to.
    static constexpr int32_t MaxChildren = 1024;
};

}  // namespace battle
