#include "app/TS/JSManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/Game/GlobalCoroutine.h"
#include "app/TS/BuiltinScripts.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::Engine;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::js::NumberRecord;
using platform::js::ScriptValue;

std::string Fixture(const std::string& path) {
    std::ifstream in(std::string(GAME_FIXTURES_DIR) + "/ts/host/" + path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns the routines that static code starts (the launcher's routine component).
class RoutineOwner : public platform::engine::Component {};

class JSManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        JSManager::_paused = true;
        JavaScriptLauncher::inst = nullptr;
        BuiltinScripts::Clear();
        BuiltinScripts::Add("scripts/bootstrap.mjs", Fixture("scripts/bootstrap.mjs"));
        BuiltinScripts::Add("scripts/lib/record.mjs", Fixture("scripts/lib/record.mjs"));
        Host = &E.CreateObject("main").AddComponent<JSManager>();
    }
    void TearDown() override {
        E.Quit();
        GlobalCoroutine::StartCoroutine = nullptr;
        GlobalCoroutine::StopCoroutine = nullptr;
        BuiltinScripts::Clear();
        JSManager::_paused = true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) E.RunFrame();
    }
    JavaScriptLauncher* Live() const { return JavaScriptLauncher::inst.Get(); }
    // The scripts' trace since the last call.
    std::vector<std::string> Trace() {
        std::vector<std::string> out;
        if (!Live() || !Live()->environment) return out;
        platform::js::ScriptObject global = Live()->environment->Global();
        ScriptValue trace = global.Get("trace");
        if (!trace.IsObject()) return out;
        for (const ScriptValue& line : trace.AsObject()->Elements()) out.push_back(line.ToText());
        global.Set("trace", ScriptValue(platform::js::StringList{}));
        return out;
    }
    Engine E;
    JSManager* Host = nullptr;
};

TEST_F(JSManagerTest, WithoutStartRunNothingStartsAndEventsAreLost) {
    Frames(40);
    EXPECT_EQ(Host->environment, nullptr);
    EXPECT_EQ(Live(), nullptr);
    JSManager::DispatchJSEvent("onDead");
}

TEST_F(JSManagerTest, ScriptsStartInThe21stUnpausedFrameAndThatFrameUpdates) {
    Frames(5);  // paused frames do not count
    JSManager::StartRun();
    LogCapture log;
    Frames(20);
    EXPECT_EQ(Host->environment, nullptr);
    EXPECT_EQ(Host->_frameToWait, 0);
    Frames(1);
    ASSERT_NE(Host->environment, nullptr);
    EXPECT_EQ(Live(), Host);
    EXPECT_TRUE(Host->Object().KeptAlive());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "bootstrap started"));
    // The start frame ticks (nothing queued yet) and updates; its job runs at the next tick.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"start", "update 0.020", "late"}));
    Frames(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"fixed", "job", "update 0.020", "late"}));
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

TEST_F(JSManagerTest, EventsAndTheCallFunctionReachTheScripts) {
    JSManager::StartRun();
    JSManager::DispatchJSEvent("early");  // before the start: lost
    Frames(21);
    Trace();
    JSManager::DispatchJSEvent("onDead");
    JSManager::DispatchJSEvent("onLevel", int32_t{7});
    JSManager::DispatchJSEvent("onHit", NumberRecord{{"Type", 0}, {"Param1", 1.5}, {"Param2", 2}, {"Param3", 0}, {"Param4", -4}});
    EXPECT_EQ(Trace(), (std::vector<std::string>{"event onDead object:null", "event onLevel number:7",
                                                 "event onHit object:{\"Type\":0,\"Param1\":1.5,\"Param2\":2,"
                                                 "\"Param3\":0,\"Param4\":-4}"}));
    EXPECT_EQ(Live()->JSCallFunc(R"({"func":"GetServantChatFunc","args":12})"), "GetServantChatFunc(12)");
}

TEST_F(JSManagerTest, EngineCallbacksReachTheScriptsAndDestructionDisposes) {
    JSManager::StartRun();
    Frames(21);
    Trace();
    E.SetApplicationFocus(false);
    E.SetApplicationPause(true);
    JSManager::_paused = true;  // the release only holds back the frame step
    E.SetApplicationPause(false);
    JSManager::_paused = false;
    EXPECT_EQ(Trace(), (std::vector<std::string>{"focus false", "pause true", "pause false"}));
    platform::js::ScriptObject global = Host->environment->Global();
    E.Destroy(&Host->Object());
    Frames(1);
    EXPECT_EQ(Live(), nullptr);
    // The trace outlives the disposed environment only as a dead handle.
    EXPECT_FALSE(global.IsAlive());
}

TEST_F(JSManagerTest, ScriptErrorsAreLoggedAndTheFramesGoOn) {
    JSManager::StartRun();
    Frames(21);
    Host->environment->Global().Set("throwOnUpdate", true);
    LogCapture log;
    Frames(3);
    std::vector<std::string> errors = log.Texts(LogLevel::Exception);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("scripts/bootstrap.mjs:10: Error: update broke"), std::string::npos) << errors[0];
}

TEST_F(JSManagerTest, AMissingOrBrokenBootstrapLeavesTheHostWithoutCallbacks) {
    BuiltinScripts::Clear();
    BuiltinScripts::Add("scripts/bootstrap.mjs", "export default function main(host) {\n  host.JsOnUpdate = ;\n}\n");
    JSManager::StartRun();
    LogCapture log;
    Frames(25);
    ASSERT_NE(Host->environment, nullptr);
    EXPECT_FALSE(Host->JsOnUpdate);
    std::vector<std::string> errors = log.Texts(LogLevel::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("module load: scripts/bootstrap.mjs:2: SyntaxError")) << errors[0];
}

TEST_F(JSManagerTest, RestartDropsEventsUntilTheNewHostStarts) {
    JSManager::StartRun();
    Frames(21);
    JSManager::Restart();
    JSManager::DispatchJSEvent("lost");  // the old host counts as gone at once
    EXPECT_EQ(Live(), nullptr);
    // The old host goes at the end of the next frame, in which the new one already counts.
    Frames(20);
    EXPECT_EQ(Live(), nullptr);
    Frames(1);
    ASSERT_NE(Live(), nullptr);
    EXPECT_NE(Live(), Host);
    EXPECT_EQ(Live()->Object().Name(), "main");
    Trace();
    JSManager::DispatchJSEvent("found");
    EXPECT_EQ(Trace(), std::vector<std::string>{"event found object:null"});
}

TEST_F(JSManagerTest, AsyncRestartWaitsScaledTimeThroughTheBoundRunner) {
    {
        LogCapture log;
        JSManager::AsyncRestart();  // no runner bound yet
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    platform::engine::SceneObject& launcher = E.CreateObject("launcher");
    launcher.SetKeptAlive(true);
    RoutineOwner& owner = launcher.AddComponent<RoutineOwner>();
    GlobalCoroutine::StartCoroutine = [&owner](platform::engine::Routine r) { return owner.StartRoutine(std::move(r)); };
    GlobalCoroutine::StopCoroutine = [&owner](platform::engine::RoutineHandle h) { owner.StopRoutine(h); };
    JSManager::StartRun();
    Frames(21);
    JavaScriptLauncher* first = Live();
    ASSERT_NE(first, nullptr);
    E.Clock().SetTimeScale(0);
    JSManager::AsyncRestart();
    Frames(10);
    EXPECT_EQ(Live(), first) << "time stands still at scale 0";
    E.Clock().SetTimeScale(1);
    Frames(4);
    EXPECT_EQ(Live(), first);
    Frames(3);
    EXPECT_EQ(Live(), nullptr) << "0.1 s of scaled time has passed";
    Frames(22);
    ASSERT_NE(Live(), nullptr);
    EXPECT_NE(Live(), first);
}

}  // namespace
}  // namespace app
