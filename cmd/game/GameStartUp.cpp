#include "GameStartUp.h"

#include "app/Game/GlobalCoroutine.h"
#include "app/Resource/XResource.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "platform/engine/Engine.h"

namespace game {

namespace {

// Owns the routines that static code starts through GlobalCoroutine. It sits on its own kept-alive
// object: a script restart destroys the host's object, and the routine that asked for the
// restart must outlive it.
class LauncherRoutines : public platform::engine::Component {};

}  // namespace

void StartUp(platform::engine::Engine& engine, const GameOptions& options) {
    app::XPlatform::Init(engine, options.Platform);
    app::XResource::Init(engine);
    options.Content.Apply();
    if (options.BuiltinScripts) app::RegisterContentScripts();

    platform::engine::SceneObject& launcher = engine.CreateObject("GameInit");
    launcher.SetKeptAlive(true);
    LauncherRoutines& routines = launcher.AddComponent<LauncherRoutines>();
    app::GlobalCoroutine::StartCoroutine = [&routines](platform::engine::Routine routine) {
        return routines.StartRoutine(std::move(routine));
    };
    app::GlobalCoroutine::StopCoroutine = [&routines](platform::engine::RoutineHandle handle) {
        routines.StopRoutine(handle);
    };
    engine.CreateObject("main").AddComponent<app::JSManager>();
}

void ReleaseScripts() { app::JSManager::StartRun(); }

void ShutDown() {
    app::GlobalCoroutine::StartCoroutine = nullptr;
    app::GlobalCoroutine::StopCoroutine = nullptr;
}

}  // namespace game
