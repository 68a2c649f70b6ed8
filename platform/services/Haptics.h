// The phone's haptic facility. Desktops have none, so this stand-in only records the patterns it
// was asked to play, for tests and the debug overlay. Main thread.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::services {

class Haptics {
public:
    static void Play(int32_t pattern);
    static const std::vector<int32_t>& Played();
    static void ClearPlayed();
};

}  // namespace platform::services
