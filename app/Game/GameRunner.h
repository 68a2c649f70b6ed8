// What the program that runs the game offers the scripts: the options they read (0 when the
// command line gave none, so the content's own default applies) and the end of the run.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace app {

class GameRunner {
public:
    static inline int32_t MissionId = 0;
    static inline int32_t HeroId = 0;
    // Whether the demo scripts steer the hero and choose skills (off while a person plays).
    static inline bool Autopilot = true;

    // The program's end of the run; it stops at the end of the frame in which this is called.
    using FinishHandler = std::function<void(const std::string& outcome)>;
    static inline FinishHandler OnFinish;

    // "win" or "dead" reach OnFinish (when set); any other value is logged and ignored.
    static void Finish(const std::string& outcome);
    static bool IsOutcome(const std::string& outcome) { return outcome == "win" || outcome == "dead"; }
};

}  // namespace app
