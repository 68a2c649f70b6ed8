// A request for a haptic pattern: 0 selection, 1 success, 2 warning, 3 failure, 4 light impact,
// 5 medium impact, 6 heavy impact.
#pragma once

#include <cstdint>

namespace battle {

struct ControllerShakeBuffer {
    static constexpr int InlineCapacity = 2;

    int32_t ShakeType = 0;
};

}  // namespace battle
