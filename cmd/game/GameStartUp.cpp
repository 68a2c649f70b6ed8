#include "GameStartUp.h"

#include "app/Business/AnalyticsSdk.h"
#include "app/Game/GlobalCoroutine.h"
#include "app/Net/Http.h"
#include "app/Net/WebRequestManager.h"
#include "app/Debug/Dbg.h"
#include "app/Resource/XResource.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "app/Utility/Loom.h"
#include "platform/engine/Engine.h"

namespace game {

namespace {

// Owns the routines that static code starts through GlobalCoroutine. It sits on its own kept-alive
// object: a script restart destroys the host's object, and the routine that asked for the
// restart must outlive it.
class LauncherRoutines : public platform::engine::Component {};

}  // namespace

void StartUp(platform::engine::Engine& engine, const GameOptions& options) {
    // Before anything that may answer from another thread: such answers reach the main thread
    // only through it.
    app::Loom::Initialize(engine);
    app::XPlatform::Init(engine, options.Platform);
    app::AnalyticsSdk::Init();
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
    app::Http::GameTime = [&engine] { return engine.Clock().ElapsedTime(); };
    engine.CreateObject("main").AddComponent<app::JSManager>();
    StartContentUpdate();
}

void StartContentUpdate() {
    app::XResource::TryGetFixPath = app::WebRequestManager::TryGetFixPath;
    // Content without request settings names no content server: nothing is asked, nothing logged.
    if (!app::WebRequestManager::HasWebInit()) return;
    app::Dbg::Log("WebRequestManager.InitRequest ...");
    app::WebRequestManager::InitRequest([](bool upgrade) {
        if (upgrade) app::WebRequestManager::DownFixBundlesJson(nullptr, nullptr);
    });
}

void ReleaseScripts() { app::JSManager::StartRun(); }

void ShutDown() {
    app::AnalyticsSdk::WaitForInit();
    app::Http::GameTime = nullptr;
    app::XResource::TryGetFixPath = nullptr;
    app::GlobalCoroutine::StartCoroutine = nullptr;
    app::GlobalCoroutine::StopCoroutine = nullptr;
}

}  // namespace game
