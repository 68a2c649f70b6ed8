// The flip-book state of a material effect.
#pragma once

#include <cstdint>

namespace battle {

struct EffectMaterial {
    int32_t CurFrame = 0;   // frame steps taken; the frame shown while below MaxFrame
    int32_t MaxFrame = 0;   // -1 for resources without frame animation
    int32_t FrameRate = 0;  // frames per second
    bool Loop = false;      // a looping effect is never stepped
    bool AutoDestroy = false;
    float PassTime = 0;     // seconds since the last frame step
};

}  // namespace battle
