// The launcher scene's start-up component: keeps its object across scene loads, runs the static
// code's routines, finishes the start-up chain when the launcher was opened without the first
// scene, starts the main-thread dispatcher and releases the script host.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace app {

class GameInit : public platform::engine::Component {
public:
    // Calls owned by other parts of the shell; unbound, nothing happens.
    static inline std::function<void(platform::engine::SceneObject&)> AddDebugOverlay;  // the debug overlay
    static inline std::function<void()> SteamUpdate;  // the desktop-store service, every frame

    static void DelayRun();

protected:
    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::engine::Routine Run();
};

}  // namespace app
