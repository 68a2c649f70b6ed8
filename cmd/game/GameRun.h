// A whole run of the game: the content checked, the start-up, the frames until the scripts end
// the battle (or the battle-time limit does), the summary. The exit status of the program:
// 0 for a finished run whatever its outcome, 3 for missing or broken content and for a run in
// which no script starts a battle.
#pragma once

#include <cstdio>

#include "GameOptions.h"

namespace platform::engine {
class Engine;
}

namespace game {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitBadContent = 3;
// Frame time the scripts have to start a battle.
inline constexpr double kBattleStartSeconds = 10.0;

// The summary (and the profile) go to `out`, progress and failures to `err`.
int RunGame(platform::engine::Engine& engine, const GameOptions& options, std::FILE* out = stdout,
            std::FILE* err = stderr);

}  // namespace game
