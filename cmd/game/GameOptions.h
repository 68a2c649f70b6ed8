// The game's command line: the developer switches ("debug", "resource_view", "-port:N"), the
// content source and the options of a headless run. Read before anything starts up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Game/XPlatform.h"
#include "app/Resource/ContentSource.h"
#include "platform/js/ScriptLimits.h"

namespace platform::ecs {
class World;
}
namespace platform::engine {
class Engine;
}

namespace game {

struct GameOptions {
    app::ContentSource Content;
    app::EPlatform Platform = app::XPlatform::DesktopPlatform;
    bool Debug = false;         // "debug": content from loose files
    bool ResourceView = false;  // "resource_view": the same, and the preview would open
    int32_t DeveloperPort = 0;  // "-port:N"; 0 when not given
    bool Headless = true;       // no window
    bool Window = false;        // "--window": play in a desktop window
    bool FixedStep = false;     // "--dt" given: fixed frame steps even in a window
    // "--autopilot" / "--no-autopilot"; unset: on headless, off in a window.
    std::optional<bool> Autopilot;
    bool NotBatched = false;    // "--not-batched": the platform lacks the batching renderer
    std::string ScreenshotFile; // "--screenshot FILE"
    std::vector<double> ScreenshotTimes;  // "--screenshot-at S", battle seconds, in the order given
    int32_t Width = 1280;       // "--size WxH": the frame's size
    int32_t Height = 720;
    int32_t MissionId = 0;      // 0: the content's default mission
    int32_t HeroId = 0;         // 0: the content's default hero
    double FrameStep = 0.02;    // seconds of battle time per frame, one physics step each
    double MaxSeconds = 0;      // battle-time limit; 0: the mission's Time + 60 s
    bool Json = false;
    bool Quiet = false;
    bool Profile = false;
    // "--workers N": the battle's threads, the calling one included (1: serial). 0: one per core.
    int32_t Workers = 0;
    // "--script-limits LOAD_MS,FRAME_MS,MEMORY_MIB": the scripts' time at load, per callback and
    // per frame's jobs, and their memory.
    platform::js::ScriptLimits ScriptLimits;
    // Not an option: tests run content without the scripts built into the program.
    bool BuiltinScripts = true;
    // Opens the sound card (SDL's dummy driver without one) and the game pads and makes the desktop
    // controller; a window run sets it, a headless run opens no device.
    bool Devices = false;
    // Not an option either: tests read the battle world after each battle frame.
    std::function<void(platform::ecs::World&)> AfterBattleFrame;
    // Nor this: tests feed the engine's input before every frame.
    std::function<void(platform::engine::Engine&)> BeforeFrame;
};

enum class ParseAction { Run, Help, Version, BadArguments };

struct ParseResult {
    ParseAction Action = ParseAction::Run;
    std::string Error;  // set for BadArguments
};

ParseResult ParseGameOptions(int argc, char** argv, GameOptions& options);
const char* GameUsage();

}  // namespace game
