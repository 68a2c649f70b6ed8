// How a buff row's eight parameters become the generic modifier record, type by type. The types
// with effect components of their own, and those outside the known range, have no family.
#pragma once

#include "app/Game/BuffType.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Buff/BuffCommonData.h"
#include "battle/Cache/BuffConfig.h"

namespace battle {

class BuffCommonDataFamily {
public:
    // True when the type keeps its data in BuffCommonData.
    static bool Has(app::BuffType type);
    // The record of one application of the row. The wind type draws two numbers from `random`
    // (angle first, then strength); every other type leaves it alone.
    static BuffCommonData From(app::BuffType type, const BuffConfig& row, app::RandomSeed& random);
};

}  // namespace battle
