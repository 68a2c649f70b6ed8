// The game program's start-up: platform facts, the resource host and the text content, the
// launcher objects with the script host, then the release of the scripts.
#pragma once

#include "GameOptions.h"

namespace platform::engine {
class Engine;
}

namespace game {

// Runs the start-up chain on the engine up to (not including) the scripts' release; the scripts
// start 20 frames after ReleaseScripts.
void StartUp(platform::engine::Engine& engine, const GameOptions& options);
void ReleaseScripts();
// Sets the content updater in as the resource host's choice of copy and, when the content names a
// content server, runs the version check and the package download across the coming frames.
void StartContentUpdate();
// Undoes what the start-up bound to process-wide hooks (the routine runner), after the engine's quit.
void ShutDown();

}  // namespace game
