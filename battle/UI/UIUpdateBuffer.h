// One battle event for the scripts, queued on the local hero.
#pragma once

#include "battle/UI/UIEventToTS.h"

namespace battle {

struct UIUpdateBuffer {
    static constexpr int InlineCapacity = 8;

    UIEventToTS Type{};
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
};

}  // namespace battle
