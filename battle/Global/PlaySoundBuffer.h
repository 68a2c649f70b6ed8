// A request to play, loop or stop a sound row.
#pragma once

#include <cstdint>

namespace battle {

struct PlaySoundBuffer {
    static constexpr int InlineCapacity = 4;

    int32_t SoundId = 0;  // 0 or less is ignored
    bool IsLoop = false;
    bool IsStop = false;  // stops a looping sound
};

}  // namespace battle
