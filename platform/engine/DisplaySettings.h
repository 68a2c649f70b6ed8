// What the application asks of the display: a target frame rate and a screen size. Headless runs
// take them from settings and only keep them; a window run applies them.
#pragma once

#include <cstdint>

namespace platform::engine {

struct DisplaySettings {
    int32_t TargetFrameRate = 60;   // frames per second; -1 for the platform's default
    int32_t ScreenWidth = 1280;     // pixels
    int32_t ScreenHeight = 720;
    bool FullScreen = false;
};

}  // namespace platform::engine
