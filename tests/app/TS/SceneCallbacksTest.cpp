// The callback kinds the scripts hand to the engine's scenes (scene and load mode, two scenes, an
// asynchronous operation), and the input devices reached by name, from a fixture script.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/BattleUI/MobileBattleUI.h"
#include "app/BattleUI/TouchMgr.h"
#include "app/Resource/XResource.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::Engine;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::js::ScriptValue;

// Reads the whole file as raw bytes. A file that can't be opened gives an empty string, so a wrong
// path shows up later as a trace that doesn't match, not as an error here.
std::string Fixture(const std::string& path) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/ts/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SceneCallbacksTest : public ::testing::Test {
protected:
    // The host reference, the pause flag and the built-in scripts are static and outlive a test,
    // so they are reset before this test's engine is used. Scripts and scenes are registered
    // before StartRun, so that the bootstrap script finds them when it runs.
    void SetUp() override {
        JSManager::_paused = true;
        JavaScriptLauncher::inst = nullptr;
        BuiltinScripts::Clear();
        BuiltinScripts::Add("scripts/bootstrap.mjs", Fixture("scenes/scripts/bootstrap.mjs"));
        BuiltinScripts::Add("scripts/lib/record.mjs", Fixture("host/scripts/lib/record.mjs"));
        // Both scenes share one builder that creates a single object. A scene name outside this
        // pair has no builder here; the "missing null" line in the first test comes from such a
        // load.
        for (const char* name : {"Assets/Content/Fixture.scene", "Assets/Content/Other.scene"})
            E.Scenes().Register(name, [](Engine& e) { e.CreateObject("SceneRoot"); });
        E.CreateObject("main").AddComponent<JSManager>();
        JSManager::StartRun();
    }
    void TearDown() override {
        // The engine quits first, while the scripts are still registered. The static references
        // are emptied afterwards, so that the next test can't find objects of this engine through
        // them.
        E.Quit();
        BuiltinScripts::Clear();
        JSManager::_paused = true;
        TouchMgr::ClearAll();
        TouchMgr::Instance = nullptr;
        BattleUI::Instance = nullptr;
        XResource::_inst = nullptr;
    }
    // The count matters: the fixture's additive load must have been requested but not finished
    // when the loop ends, because the first test expects its "loaded" line one frame later. The
    // local capture ends with this function, so the missing scene's messages stay out of a test's
    // own LogCapture.
    void Start() {
        LogCapture quiet;  // the fixture's load of a missing scene
        for (int i = 0; i < 21; ++i) E.RunFrame();
    }
    // Returns the lines the script has collected in its global "trace" since the last call. With
    // no host, no environment or no trace object the result is empty, which looks the same as a
    // script that recorded nothing.
    std::vector<std::string> Trace() {
        std::vector<std::string> out;
        JavaScriptLauncher* host = JavaScriptLauncher::inst.Get();
        if (!host || !host->environment) return out;
        ScriptValue trace = host->environment->Global().Get("trace");
        if (!trace.IsObject()) return out;
        for (const ScriptValue& line : trace.AsObject()->Elements()) out.push_back(line.ToText());
        // Puts an empty list in place of the one just read, so that each expectation covers only
        // what happened after the previous one.
        host->environment->Global().Set("trace", ScriptValue(platform::js::StringList{}));
        return out;
    }
    Engine E;
};

// Start, additive load, single load and removed listener are checked in turn. Each step depends on
// the scene state and handles left by the step before.
TEST_F(SceneCallbacksTest, ScenesModesAndOperationsReachTheScriptFunctions) {
    Start();
    LogCapture log;
    // The start scene has handle 1 and an empty name. The wrong arguments come back to the script
    // as messages it can record, and the load operation is still at progress 0.
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "start {\"handle\":1,\"name\":\"\"}",
                           "op {\"isDone\":false,\"progress\":0,\"sceneName\":\"Assets/Content/Fixture.scene\"}",
                           "missing null",
                           "SceneManager.AddSceneLoaded: argument 1: expected a function",
                           "SceneManager.LoadSceneAsync: argument 2: expected 0 (single) or 1 (additive)",
                       }));
    E.RunFrame();  // the additive load finishes at the frame boundary: no active change
    // Sceneloaded listeners run before the operation's completion callback, and mode 1 is the
    // additive load.
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "loaded {\"handle\":2,\"name\":\"Assets/Content/Fixture.scene\"} mode 1",
                           "completed {\"isDone\":true,\"progress\":1,\"sceneName\":\"Assets/Content/Fixture.scene\"}",
                       }));
    JSManager::DispatchJSEvent("single");
    E.RunFrame();
    // A single load changes the active scene before it reports "loaded". The previous name is
    // still empty because the additive load left the start scene active.
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "active \"\" -> Assets/Content/Other.scene newer true",
                           "loaded {\"handle\":3,\"name\":\"Assets/Content/Other.scene\"} mode 0",
                       }));
    JSManager::DispatchJSEvent("stop");
    JSManager::DispatchJSEvent("single");
    E.RunFrame();
    // After "stop" the "loaded" line is gone while the active-scene listener still answers. Old
    // and new scene share a name here, so the "newer" flag is what tells them apart.
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "active \"Assets/Content/Other.scene\" -> Assets/Content/Other.scene newer true"}));
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

// Scene listeners registered by the script must not be called once their host is destroyed, since
// their functions belonged to its environment.
TEST_F(SceneCallbacksTest, TheListenersGoWithTheHost) {
    Start();
    JavaScriptLauncher* host = JavaScriptLauncher::inst.Get();
    ASSERT_NE(host, nullptr);
    E.Destroy(&host->Object());
    // The destroyed object goes away during this frame; the static reference then tests as empty.
    E.RunFrame();
    ASSERT_FALSE(JavaScriptLauncher::inst);
    // Starts after the host is gone, so only messages from the following scene load are counted.
    LogCapture log;
    E.Scenes().LoadScene("Assets/Content/Other.scene", platform::engine::SceneLoadMode::Single);
    E.RunFrame();
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// The overlay template, with its stick, must exist before the scripts run, because the "devices"
// event makes them build the overlay from it.
TEST_F(SceneCallbacksTest, TheScriptsMakeTheDispatcherAndRebindTheOverlaysStick) {
    XResource::Init(E);
    platform::engine::SceneObject& canvas = E.Templates().Create(BattleUI::TemplatePath, "MissionCanvas");
    platform::engine::SceneObject& stickObject = E.CreateObject("MoveJoystick", &canvas.GetTransform());
    auto& stick = stickObject.AddComponent<VirtualMoveJoystick>();
    canvas.AddComponent<MobileBattleUI>().moveJoystick = platform::engine::RefTo(&stick);
    Start();
    JSManager::DispatchJSEvent("devices");
    ASSERT_TRUE(TouchMgr::Instance);
    auto* overlay = dynamic_cast<MobileBattleUI*>(BattleUI::Instance.Get());
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->moveJoystick);
    // The expected stick is taken from the live overlay, not from the local one that belongs to
    // the template. Comparing whole lists also catches a stick that is registered twice.
    EXPECT_EQ(TouchMgr::BeganTouch, (std::vector<ITouchX*>{overlay->moveJoystick.Get()}));
    EXPECT_EQ(TouchMgr::EndTouch, (std::vector<ITouchX*>{overlay->moveJoystick.Get()}));
}

}  // namespace
}  // namespace app
