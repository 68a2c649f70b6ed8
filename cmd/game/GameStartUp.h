// The game program's start-up: the folders and content the options name, the hooks between the
// content layers, then the first scene, whose start-up chain runs over the coming frames up to
// the launcher scene and the release of the scripts.
#pragma once

#include "GameOptions.h"

namespace platform::engine {
class Engine;
}

namespace game {

// Prepares the run and opens the first scene at the next frame boundary; the chain goes on in
// the engine's frames. The text archive is read here already, so the program can check its
// content before the first frame.
void StartUp(platform::engine::Engine& engine, const GameOptions& options);
// Releases the script host at once (programs that skip the chain's end, such as benchmarks).
void ReleaseScripts();
// Undoes what the start-up bound to process-wide hooks, after the engine's quit.
void ShutDown();

}  // namespace game
