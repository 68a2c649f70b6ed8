// The game program's start-up: platform facts, the resource host and the text content, the
// launcher objects with the script host, then the release of the scripts and the frames.
#pragma once

#include <cstdint>

#include "app/Game/XPlatform.h"
#include "app/Resource/ContentSource.h"

namespace platform::engine {
class Engine;
}

namespace game {

struct StartUpOptions {
    app::ContentSource Content;
    app::EPlatform Platform = app::XPlatform::DesktopPlatform;
    // Frames to run after the release; the scripts start in the 21st.
    int32_t Frames = 30;
};

// Runs the start-up chain on the engine and then the frames, or fewer when a quit is asked;
// ends with the engine's quit. The exit status of the program.
int RunStartUp(platform::engine::Engine& engine, const StartUpOptions& options);

}  // namespace game
