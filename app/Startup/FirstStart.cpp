// The chain's continuations run as routines on the live first-scene component; when the launcher
// scene was opened without the first scene they run on the resource host, which lives as long as
// the process.
#include "app/Startup/FirstStart.h"

#include "app/Debug/Dbg.h"
#include "app/Game/EStartTips.h"
#include "app/Game/MissionCache.h"
#include "app/Game/StartTipsDeploy.h"
#include "app/Game/XPlatform.h"
#include "app/Net/WebRequestManager.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XAssetBundle.h"
#include "app/Resource/XResource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace app {
namespace {

// The bar starts at 0.7 and gains 1/1.5 per second, so 0.3 seconds in it shows 0.7 + 0.2 = 0.9.
constexpr float kBarAtArchive = 0.7f;
constexpr float kBarSeconds = 1.5f;

platform::engine::Component* Runner() {
    if (FirstStart* inst = FirstStart::Inst.Get()) return inst;
    return XResource::_inst.Get();
}

// Init can run without a FirstStart component, so the time comes from the resource host, or is 0
// without one. Update subtracts it from its own engine's clock, so both must be the same engine.
float Now() {
    XResource* host = XResource::_inst.Get();
    return host != nullptr ? static_cast<float>(host->GetEngine().Clock().ElapsedTime()) : 0.0f;
}

}  // namespace

void FirstStart::OnCreate() {
    // Clearing Inited above lets a newly created first scene run the chain again.
    Inited = false;
    Inst = platform::engine::RefTo(this);
}

void FirstStart::Start() {
    for (const std::string& arg : CommandLine) {
        if (arg == "debug") XPlatform::isWindowsDebug = true;
        if (arg == "resource_view") {
            XPlatform::isWindowsDebug = true;
            StartEditor = true;
        }
    }
    // Started after the arguments are read, because StartEditor is passed by value.
    StartRoutine(Init(false, StartEditor));
}

void FirstStart::Update() {
    if (!_loadSceneAnimating) return;
    const float now = static_cast<float>(GetEngine().Clock().ElapsedTime());
    SetLoadingProgress(kBarAtArchive + (now - _startLoadSceneTime) / kBarSeconds);
}

void FirstStart::OnDestroy() {
    // Only the registered instance clears the ref, so a late destroy does not unhook a newer one.
    if (Inst.Get() == this) Inst = nullptr;
    // The loading screen goes with its scene.
    Screen.reset();
    _startLoadSceneTime = 0;
    _loadSceneAnimating = false;
}

// The launcher calls this too. If the first scene has already begun the chain, that call ends at
// once; otherwise it runs the chain with bFromLauncher set, which keeps the launcher from being
// loaded a second time.
platform::engine::Routine FirstStart::Init(bool bFromLauncher, bool isEditor) {
    if (Inited) co_return;
    Inited = true;
    if (XResource* host = XResource::_inst.Get()) XPlatform::Init(host->GetEngine());
    if (AnalyticsInit) AnalyticsInit();
    platform::engine::RoutineHandle step;
    platform::engine::Component* runner = Runner();
    if (runner != nullptr) step = runner->StartRoutine(XAssetBundle::Initialize());
    co_await step;

    // Looked up again because the component may have gone during the wait; the resource host then
    // takes over.
    runner = Runner();
    if (runner != nullptr) {
        XResource::Init(runner->GetEngine());
        step = runner->StartRoutine(XResource::CacheTableZip());
    }
    co_await step;

    // The tip text is a table row, so it is asked for only after the CacheTableZip step.
    ShowTip(EStartTips::GameStart);
    if (XPlatform::isSteam && PcControllerInit) PcControllerInit();
    _startLoadSceneTime = Now();
    _loadSceneAnimating = true;
    SetLoadingProgress(kBarAtArchive);
    // StartHotFix only launches work, so Init ends without waiting for the downloads or the
    // mission cache.
    if (!isEditor) StartHotFix(bFromLauncher);
    else if (!bFromLauncher) StartOnInst(EnterNextScene());
}

void FirstStart::StartHotFix(bool bFromLauncher) {
    const bool doLaunch = !bFromLauncher;
    // Content without request settings names no content server: nothing is asked.
    if (!WebRequestManager::HasWebInit()) {
        StartOnInst(CacheMissionRes(doLaunch));
        return;
    }
    Dbg::Log("WebRequestManager.InitRequest ...");
    // The callbacks may run after this function has returned, so they hold doLaunch by value and
    // find the runner only when they fire. An answer of false skips the downloads and goes
    // straight to the mission cache.
    WebRequestManager::InitRequest([doLaunch](bool bUpgrade) {
        if (!bUpgrade) {
            StartOnInst(CacheMissionRes(doLaunch));
            return;
        }
        WebRequestManager::DownFixBundlesJson(
            [doLaunch] {
                // The steps are nested to fix their order: download, read the archive, drop the
                // old tables, then build the mission cache from the new ones.
                StartOnInst(XResource::async_LoadTextZip([doLaunch] {
                    // Tables read before the archive was read again must come from the new copy.
                    TableDatabase::ClearCache();
                    StartOnInst(CacheMissionRes(doLaunch));
                }));
            },
            [](int32_t current, int32_t total) {
                ShowTip(EStartTips::HotFix, " " + std::to_string(current) + "/" + std::to_string(total));
            });
    });
}

// Caches only on devices flagged NotSupportBatcher; others go straight on to the launch decision.
platform::engine::Routine FirstStart::CacheMissionRes(bool doLaunch) {
    platform::engine::RoutineHandle step;
    platform::engine::Component* runner = Runner();
    if (XPlatform::NotSupportBatcher && runner != nullptr) {
        step = runner->StartRoutine(MissionCache::CacheResource([](int32_t current, int32_t total) {
            // Caching fills the upper half of the bar: 3 of 4 gives 0.5 + 0.375 = 0.875.
            SetLoadingProgress(0.5f + 0.5f * static_cast<float>(current) / static_cast<float>(total));
            ShowTip(EStartTips::CacheMission, " " + std::to_string(current) + "/" + std::to_string(total));
        }));
    }
    co_await step;
    if (!doLaunch) co_return;
    runner = Runner();
    if (runner != nullptr) step = runner->StartRoutine(EnterNextScene());
    co_await step;
}

platform::engine::Routine FirstStart::EnterNextScene() {
    bool preview = StartEditor;
    // An unbound PreviewAvailable counts as no preview, which falls back to the launcher.
    if (preview && !(PreviewAvailable && PreviewAvailable())) {
        Dbg::LogWarning("resource_view: the resource preview scene is not built yet; the launcher is loaded");
        preview = false;
    }
    platform::engine::RoutineHandle step;
    platform::engine::Component* runner = Runner();
    if (runner != nullptr) {
        // The preview replaces the loaded scenes, while the launcher is added so that the loading
        // screen stays up until SetOpening fades it.
        step = runner->StartRoutine(preview ? XResource::LoadSceneAsync(std::string(PreviewScene),
                                                                        platform::engine::SceneLoadMode::Single)
                                            : XResource::LoadSceneAsync(std::string(LauncherScene),
                                                                        platform::engine::SceneLoadMode::Additive));
    }
    co_await step;
}

// Without a live first scene the text is not even logged.
void FirstStart::SetTips(const std::string& text) {
    FirstStart* inst = Inst.Get();
    if (inst == nullptr) return;
    Dbg::Log(text);
    if (inst->Screen) inst->Screen->SetTip(text);
}

void FirstStart::SetLoadingProgress(float progress) {
    FirstStart* inst = Inst.Get();
    if (inst != nullptr && inst->Screen) inst->Screen->SetProgress(progress);
}

void FirstStart::SetOpening(int secs) {
    Dbg::Log("FadeOut progress in seconds:{0}", secs);
    FirstStart* inst = Inst.Get();
    if (inst != nullptr && inst->Screen) inst->Screen->FadeOut(static_cast<float>(secs));
}

void FirstStart::QuitGame() {
    if (XResource* host = XResource::_inst.Get()) host->GetEngine().RequestQuit();
}

// A missing row leaves the previous tip on screen.
void FirstStart::ShowTip(int32_t id, const std::string& suffix) {
    std::shared_ptr<const StartTipsDeploy> row = StartTipsDeploy::GetDeploy(id);
    if (row) SetTips(row->tips + suffix);
}

// With neither a first scene nor a resource host, the routine is dropped without being started.
void FirstStart::StartOnInst(platform::engine::Routine routine) {
    if (platform::engine::Component* runner = Runner()) runner->StartRoutine(std::move(routine));
}

// The command line and the bound hooks stay, so a rerun uses the same ones.
void FirstStart::Reset() {
    Inst = nullptr;
    StartEditor = false;
    Inited = false;
    _startLoadSceneTime = 0;
    _loadSceneAnimating = false;
}

}  // namespace app
