/*
 * Finishes start-up from the launcher scene on an object kept across scenes. It lends its routine
 * runner to GlobalCoroutine, waits for FirstStart::Init, prepares Loom, then shows the last tip,
 * starts the scripts and fades out the loading screen.
 */
#include "app/Startup/GameInit.h"

#include "app/Game/EStartTips.h"
#include "app/Game/GlobalCoroutine.h"
#include "app/Game/StartTipsDeploy.h"
#include "app/Startup/FirstStart.h"
#include "app/TS/JSManager.h"
#include "app/Utility/Loom.h"
#include "platform/engine/SceneObject.h"

namespace app {

void GameInit::OnCreate() {
    Object().SetKeptAlive(true);
    StartRoutine(Run());
}

platform::engine::Routine GameInit::Run() {
    GlobalCoroutine::StartCoroutine = [this](platform::engine::Routine routine) { return StartRoutine(std::move(routine)); };
    GlobalCoroutine::StopCoroutine = [this](platform::engine::RoutineHandle handle) { StopRoutine(handle); };
    // Returns at once when the first scene already began the chain; when the launcher was opened
    // directly, the chain runs here.
    co_await StartRoutine(FirstStart::Init(true, false));
    if (AddDebugOverlay) AddDebugOverlay(Object());
    Loom::Initialize(GetEngine());
    DelayRun();
}

void GameInit::DelayRun() {
    if (std::shared_ptr<const StartTipsDeploy> row = StartTipsDeploy::GetDeploy(EStartTips::EnterGame))
        FirstStart::SetTips(row->tips);
    // The scripts start before the three-second fade is requested.
    JSManager::StartRun();
    FirstStart::SetOpening(3);
}

void GameInit::Update() {
    if (SteamUpdate) SteamUpdate();
}

void GameInit::OnDestroy() {
    // The runner goes with this object; static code must not start routines on it any more.
    GlobalCoroutine::StartCoroutine = nullptr;
    GlobalCoroutine::StopCoroutine = nullptr;
}

}  // namespace app
