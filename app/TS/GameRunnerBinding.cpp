// GameRunner for the scripts: the run's options (read-only values) and Finish(outcome).
#include "app/Game/GameRunner.h"
#include "app/TS/ScriptBindings.h"

namespace app {

platform::js::ClassBinding GameRunnerBinding() {
    platform::js::ClassBinding b("GameRunner");
    b.ReadOnlyField("MissionId", GameRunner::MissionId)
        .ReadOnlyField("HeroId", GameRunner::HeroId)
        .ReadOnlyField("Autopilot", GameRunner::Autopilot)
        .Function("Finish", &GameRunner::Finish);
    return b;
}

}  // namespace app
