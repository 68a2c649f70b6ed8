// The first scene's loading screen and the one-time start-up chain: platform facts, the asset
// registry, the resource host and the text archive, the first tip and the loading bar, then the
// content version check, the package and table downloads with a second archive read, the template
// cache where the device needs it, and the launcher scene loaded on top of the first scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup/ILoadingScreen.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Routine.h"

namespace app {

class FirstStart : public platform::engine::Component {
public:
    // The scene names (content paths) the chain loads.
    static constexpr std::string_view LauncherScene = "Launcher.scene";
    static constexpr std::string_view PreviewScene = "ResourcePreview.scene";

    // What the scene shows; the first scene's builder sets it.
    std::shared_ptr<ILoadingScreen> Screen;

    static inline platform::engine::Ref<FirstStart> Inst;
    static inline bool StartEditor = false;
    static inline bool Inited = false;
    // Scaled game time at which the bar's animation began.
    static inline float _startLoadSceneTime = 0;
    // The bar animates: kept apart from the start time, since a chain that reaches its third step
    // at game time 0 animates too.
    static inline bool _loadSceneAnimating = false;

    // The command line the first scene reads ("debug", "resource_view").
    static inline std::vector<std::string> CommandLine;
    // Calls owned by other parts of the shell; unbound, nothing happens.
    static inline std::function<void()> AnalyticsInit;     // the analytics start
    static inline std::function<void()> PcControllerInit;  // the desktop-store controller start
    // The preview scene is not built yet: when it is missing the developer start goes on to the
    // launcher with a log line.
    static inline std::function<bool()> PreviewAvailable;

    // Routine: the chain, once per process.
    static platform::engine::Routine Init(bool bFromLauncher = false, bool isEditor = false);
    static void SetTips(const std::string& text);
    static void SetLoadingProgress(float progress);
    static void SetOpening(int secs);
    static void QuitGame();

    static void StartHotFix(bool bFromLauncher);
    static platform::engine::Routine CacheMissionRes(bool doLaunch);
    static platform::engine::Routine EnterNextScene();

    // Forgets the process-wide state, for programs and tests that run the chain again.
    static void Reset();

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static void ShowTip(int32_t id, const std::string& suffix = {});
    static void StartOnInst(platform::engine::Routine routine);
};

}  // namespace app
