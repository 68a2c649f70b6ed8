// The two scenes of the start: the first scene (the loading screen with FirstStart) and the
// launcher scene (GameInit and the script host "main"). Scenes are built by code; their packages
// hold the scene files that name the assets the scenes use.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/Startup/ILoadingScreen.h"

namespace platform::engine {
class Engine;
}

namespace app {

inline constexpr std::string_view FirstScene = "Start.scene";

// Registers both builders; `screen` makes the first scene's loading screen (null: UILoadingScreen).
void RegisterStartScenes(platform::engine::Engine& engine, std::function<std::shared_ptr<ILoadingScreen>()> screen = nullptr);
// Opens the first scene (the engine's own first load, no package) at the next frame boundary.
void LoadFirstScene(platform::engine::Engine& engine);

}  // namespace app
