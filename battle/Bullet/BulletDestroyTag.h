// A bullet on its way out, counted in frames.
#pragma once

#include <cstdint>

namespace battle {

struct BulletDestroyTag {
    static constexpr bool Enableable = true;

    int32_t FrameCounter = 0;
};

}  // namespace battle
