// The script host of the launcher scene. It waits until the start-up releases it (StartRun), then
// starts the scripts 20 unpaused frames later; the start frame already ticks and updates.
#pragma once

#include <cstdint>
#include <string>

#include "app/TS/JavaScriptLauncher.h"
#include "platform/engine/Routine.h"

namespace app {

class JSManager : public JavaScriptLauncher {
public:
    int32_t _frameToWait = 20;
    // Process-wide: a host made after the release (a restart) never waits for it.
    static inline bool _paused = true;

    static void StartRun() { _paused = false; }
    // Calls the live host's JSDoEvent at once and returns after it; dropped silently when there
    // is no live host or it has no JSDoEvent. Senders below the script host (the battle) use
    // JSEventChannel instead, whose sink a starting host becomes; both reach the same JSDoEvent.
    static void DispatchJSEvent(const std::string& eventName,
                                const platform::js::ScriptValue& eventParam = platform::js::ScriptValue::Null());
    // Destroys the current host's object (at the end of the frame) and makes a new "main" object
    // with a new host, which starts 20 frames later.
    static void Restart();
    // After 0.1 s of scaled time, through the bound routine runner: removes every UI package the UI
    // library holds, then Restart.
    static void AsyncRestart();
    static void RegisterFont(const std::string&, const std::string&) {}

protected:
    void Update() override;

private:
    static platform::engine::Routine RestartAfterDelay();
};

}  // namespace app
