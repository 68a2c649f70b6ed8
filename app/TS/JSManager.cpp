/*
 * Counts down the unpaused frames before the scripts start, and replaces the running host on
 * request. Update drives the countdown and then the base class's frame work. The static calls
 * reach the running host through inst, which StartJavaScript sets, so until a host has started
 * they find none.
 */
#include "app/TS/JSManager.h"

#include "app/Debug/Dbg.h"
#include "app/Game/GlobalCoroutine.h"
#include "app/Game/UILayer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace app {

void JSManager::Update() {
    if (_paused) return;
    // From 20, the first 20 unpaused updates count down to 0 and the 21st starts the scripts. The
    // -1 is set before the start, so a host starts once.
    if (_frameToWait == 0) {
        _frameToWait = -1;
        StartJavaScript();
    }
    JavaScriptLauncher::Update();
    // Counting stops at -1 once started, so the counter never runs down into overflow.
    if (_frameToWait > 0) --_frameToWait;
}

void JSManager::DispatchJSEvent(const std::string& eventName, const platform::js::ScriptValue& eventParam) {
    if (JavaScriptLauncher* host = inst.Get()) host->DoDispatchJSEvent(eventName, eventParam);
}

void JSManager::Restart() {
    JavaScriptLauncher* current = inst.Get();
    if (!current) {
        Dbg::LogWarning(std::string_view("JSManager.Restart: no script host is running"));
        return;
    }
    platform::engine::Engine& engine = current->GetEngine();
    engine.Destroy(&current->Object());
    engine.CreateObject("main").AddComponent<JSManager>();
}

platform::engine::Routine JSManager::RestartAfterDelay() {
    co_await platform::engine::WaitSeconds{0.1f};
    UILayer::Packages.RemoveAllPackages();
    Restart();
}

void JSManager::AsyncRestart() {
    if (!GlobalCoroutine::StartCoroutine) {
        Dbg::LogError(std::string_view("JSManager.AsyncRestart: no routine runner is bound"));
        return;
    }
    GlobalCoroutine::StartCoroutine(RestartAfterDelay());
}

}  // namespace app
