/*
 * Passes a valid outcome to OnFinish within the same call; without a handler, nothing happens.
 */
#include "app/Game/GameRunner.h"

#include "app/Debug/Dbg.h"

namespace app {

void GameRunner::Finish(const std::string& outcome) {
    if (!IsOutcome(outcome)) {
        Dbg::LogWarning("GameRunner.Finish: \"{0}\" is not an outcome (win or dead); ignored", outcome);
        return;
    }
    if (OnFinish) OnFinish(outcome);
}

}  // namespace app
