#include "GameStartUp.h"

#include <string>
#include <vector>

#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "app/Business/AnalyticsSdk.h"
#include "app/Business/SteamSdk.h"
#include "app/Debug/DebugGUI.h"
#include "app/EditorPreview/ResourcePreview.h"
#include "app/Game/FightData.h"
#include "app/Game/GlobalCoroutine.h"
#include "app/Game/MissionCache.h"
#include "app/Game/UILayer.h"
#include "app/Net/Http.h"
#include "app/Net/WebRequestManager.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XAssetBundle.h"
#include "app/Resource/XResource.h"
#include "app/Startup/FirstStart.h"
#include "app/Startup/GameInit.h"
#include "app/Startup/StartScenes.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace game {

namespace {

// The process-wide state an earlier run in this process (a tool's, a test's) left behind, put back
// to what a fresh process has: the platform facts (read again by the start-up), the move stick,
// the fight input, the battle's UI bridge, the script layer and its built-in scripts, and the
// table caches (this run's content may be another). What a run leaves stays readable after it.
void ForgetEarlierRuns() {
    app::XPlatform::Reset();
    app::VirtualMoveJoystick::ReleaseMove();
    app::FightData::Clear();
    battle::UIDataTransfer::Clear();
    battle::UIDataTransfer::UIEvents.clear();
    battle::UIDataTransfer::HpInfo = {};
    battle::UIDataTransfer::CurBossCount = 0;
    battle::UIDataTransfer::InFight = false;
    battle::UIDataTransfer::CameraFov = 0;
    app::UILayer::Clear();
    app::BuiltinScripts::Clear();
    app::JSManager::_paused = true;
    app::TableDatabase::ClearCache();
    app::TableDatabase::ClearTextCache();
    app::TableJson::Clear();
}

}  // namespace

void StartUp(platform::engine::Engine& engine, const GameOptions& options) {
    ForgetEarlierRuns();
    app::XPlatform::Init(engine, options.Platform);
    // The chain starts analytics and calls the desktop-store service; the main-thread queue that
    // other threads answer through is started by the launcher's GameInit.
    app::FirstStart::AnalyticsInit = app::AnalyticsSdk::Init;
    app::GameInit::SteamUpdate = app::SteamSdk::Update;
    app::XResource::Init(engine);
    options.Content.Apply();
    // The chain reads the archive again: the same file the options named.
    app::XResource::ShippedTextZip = options.Content.ArchiveFile;
    app::XResource::TryGetFixPath = app::WebRequestManager::TryGetFixPath;
    app::XAssetBundle::OnAllBundlesClosed = app::XResource::ForgetPackageTemplates;
    app::WebRequestManager::UnloadAssetBundle = [](std::string_view name) { app::XAssetBundle::UnloadAssetBundle(name); };
    app::WebRequestManager::ResetBundleCache = app::XAssetBundle::ResetBundleCache;
    app::WebRequestManager::SetTips = app::FirstStart::SetTips;
    if (options.BuiltinScripts) app::RegisterContentScripts();
    app::Http::GameTime = [&engine] { return engine.Clock().ElapsedTime(); };

    // The launcher's start-up object always carries the debug overlay.
    app::GameInit::AddDebugOverlay = [](platform::engine::SceneObject& object) {
        if (object.GetComponent<app::DebugGUI>() == nullptr) object.AddComponent<app::DebugGUI>();
    };
    app::DebugGUI::IsWindowsDebug = [] { return app::XPlatform::isWindowsDebug; };
    app::DebugGUI::Restart = [] {
        app::TableDatabase::ClearCache();
        app::JSManager::Restart();
    };
    if (options.ResourceView) {
        app::FirstStart::PreviewAvailable = [] { return true; };
        app::RegisterPreviewScene(engine);
        app::ResourcePreview::ChannelArgs.clear();
        if (options.DeveloperPort != 0)
            app::ResourcePreview::ChannelArgs.push_back("-port:" + std::to_string(options.DeveloperPort));
        app::ResourcePreview::ChannelDataPath = platform::engine::AppFolders::DataPath();
    }

    std::vector<std::string> commandLine;
    if (options.Debug) commandLine.emplace_back("debug");
    if (options.ResourceView) commandLine.emplace_back("resource_view");
    app::FirstStart::CommandLine = std::move(commandLine);
    app::RegisterStartScenes(engine);
    app::LoadFirstScene(engine);
}

void ReleaseScripts() { app::JSManager::StartRun(); }

void ShutDown() {
    app::FirstStart::Reset();
    app::FirstStart::CommandLine.clear();
    app::MissionCache::Clear();
    app::XResource::ForgetPackageTemplates();
    app::XAssetBundle::Clear();
    app::XAssetBundle::OnAllBundlesClosed = nullptr;
    app::WebRequestManager::UnloadAssetBundle = nullptr;
    app::WebRequestManager::ResetBundleCache = nullptr;
    app::WebRequestManager::SetTips = nullptr;
    app::AnalyticsSdk::WaitForInit();
    app::FirstStart::AnalyticsInit = nullptr;
    app::GameInit::SteamUpdate = nullptr;
    app::Http::GameTime = nullptr;
    app::XResource::TryGetFixPath = nullptr;
    app::XResource::ShippedTextZip.clear();
    app::GlobalCoroutine::StartCoroutine = nullptr;
    app::GlobalCoroutine::StopCoroutine = nullptr;
    app::GameInit::AddDebugOverlay = nullptr;
    app::DebugGUI::IsWindowsDebug = nullptr;
    app::DebugGUI::Restart = nullptr;
    app::FirstStart::PreviewAvailable = nullptr;
    app::ResourcePreview::ResetStatics();
    app::ResourcePreview::ChannelArgs.clear();
    app::ResourcePreview::ChannelDataPath.clear();
}

}  // namespace game
