// The wanted-experience and wanted-gold curves that drive the dynamic drops. Entry k of a curve is
// the amount wanted after k + 1 seconds of the timeline; disabled curves are empty.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

struct DynamicExpData {
    bool Enable = false;
    float AvgExp = 0;
    int32_t TotalExp = 0;
    int32_t TotalDrop = 0;
    float Extra = 0;
    std::vector<float> WantExp;

    friend bool operator==(const DynamicExpData&, const DynamicExpData&) = default;
};

struct DynamicGoldData {
    bool Enable = false;
    float AvgGold = 0;
    int32_t TotalGold = 0;
    int32_t TotalDrop = 0;
    float Extra = 0;
    std::vector<float> WantGold;

    friend bool operator==(const DynamicGoldData&, const DynamicGoldData&) = default;
};

}  // namespace battle
