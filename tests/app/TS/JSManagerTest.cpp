/*
 * Drives a script host frame by frame through an engine and checks when its scripts start, what
 * they are told and how they end. The fixture's bootstrap script adds lines to a global array, and
 * Trace() hands them over and empties it, so a bare Trace() call just drops what came before. The
 * live host, the event sink, the call handler and the routine runner are static, so the fixture
 * resets them around each test. Frames count only after StartRun(), and events sent before the
 * 21st counted frame are lost.
 */
#include "app/TS/JSManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/Game/GlobalCoroutine.h"
#include "app/Game/UILayer.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSCallChannel.h"
#include "app/TS/JSEventChannel.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "tests/support/AllocationCounter.h"

namespace app {
namespace {

using platform::engine::Engine;
using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::js::NumberRecord;
using platform::js::ScriptValue;

// Reads from the host folder. BoundClassesTest loads record.mjs from there as well, so a change to
// that script reaches both tests.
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
        // An empty function means that there is no sink, and events sent then are dropped.
        JSEventChannel::SetSink({});
        BuiltinScripts::Clear();
        BuiltinScripts::Add("scripts/bootstrap.mjs", Fixture("scripts/bootstrap.mjs"));
        BuiltinScripts::Add("scripts/lib/record.mjs", Fixture("scripts/lib/record.mjs"));
        Host = &E.CreateObject("main").AddComponent<JSManager>();
    }
    void TearDown() override {
        // The engine quits first, while the scripts can still be told of it; the statics are
        // cleared afterwards.
        E.Quit();
        // A runner bound by a test refers to a component of this engine, which does not outlive
        // the fixture.
        GlobalCoroutine::StartCoroutine = nullptr;
        GlobalCoroutine::StopCoroutine = nullptr;
        BuiltinScripts::Clear();
        JSManager::_paused = true;
        JSEventChannel::SetSink({});
        JSCallChannel::SetHandler({});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) E.RunFrame();
    }
    // Null until the scripts have started, and null again after a restart or the host's
    // destruction. Host, in contrast, is set from the beginning.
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
    // Points into an object that the engine owns, so it is stale once that object is destroyed and
    // a frame has run. Tests that put another host in its place and go on using it assign it
    // again.
    JSManager* Host = nullptr;
};

TEST_F(JSManagerTest, WithoutStartRunNothingStartsAndEventsAreLost) {
    Frames(40);
    EXPECT_EQ(Host->environment, nullptr);
    EXPECT_EQ(Live(), nullptr);
    JSManager::DispatchJSEvent("onDead");
    // Started later, the scripts never hear of the event sent while nothing ran.
    JSManager::StartRun();
    Frames(21);
    ASSERT_NE(Live(), nullptr);
    // Lines from the start itself are expected here; a line with "event" would mean that the early
    // event had been kept and delivered late.
    for (const std::string& line : Trace()) EXPECT_EQ(line.find("event"), std::string::npos) << line;
    JSManager::DispatchJSEvent("onDead");
    // An event without a value arrives as null, and typeof null is "object" in JavaScript.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"event onDead object:null"}));
}

TEST_F(JSManagerTest, ScriptsStartInThe21stUnpausedFrameAndThatFrameUpdates) {
    Frames(5);  // paused frames do not count
    JSManager::StartRun();
    LogCapture log;
    Frames(20);
    EXPECT_EQ(Host->environment, nullptr);
    // The counter is down to 0 after the 20th frame, but the start takes a further frame that
    // finds it there.
    EXPECT_EQ(Host->_frameToWait, 0);
    Frames(1);
    ASSERT_NE(Host->environment, nullptr);
    EXPECT_EQ(Live(), Host);
    // The test never asks for this; the start itself marks the object.
    EXPECT_TRUE(Host->Object().KeptAlive());
    EXPECT_TRUE(log.Contains(LogLevel::Info, "bootstrap started"));
    // The start frame ticks (nothing queued yet) and updates; its job runs at the next tick.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"start", "update 0.020", "late"}));
    Frames(1);
    // This is the full order within a frame: the fixed step, the tick that runs queued jobs, the
    // update, the late update. The start frame had neither of the first two to show.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"fixed", "job", "update 0.020", "late"}));
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
}

TEST_F(JSManagerTest, TheStartingHostBecomesTheEventChannelsSink) {
    JSManager::StartRun();
    battle::UIDataTransfer::Dead();  // no sink yet: lost
    Frames(20);
    EXPECT_FALSE(JSEventChannel::CurrentSink());
    Frames(1);
    ASSERT_TRUE(JSEventChannel::CurrentSink());
    // Drops the lines of the start frame, so that the list below holds events alone.
    Trace();
    battle::UIDataTransfer::Dead();
    battle::UIDataTransfer::UpdateExp(35);
    // The arguments travel as numbered parameters: true becomes 1 in Param1, 9001 goes to Param2
    // and 0.25 to Param3. The unused fields stay 0.
    battle::UIDataTransfer::SyncBossStatus(true, 9001, 0.25f);
    // One call sends two events, and the second argument goes out first, as onKillBoss.
    battle::UIDataTransfer::KillMonster(4, 1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "event onDead object:null", "event onAddExp number:35",
                           "event onSyncBossStatus object:{\"Type\":0,\"Param1\":1,\"Param2\":9001,\"Param3\":0.25,"
                           "\"Param4\":0}",
                           "event onKillBoss number:1", "event onAddKillCount number:4"}));
}

// The battle sends the time and the boss status every frame: once the first sends made the
// texts' storage, a send takes nothing from the heap on the host's side (what the script engine
// does with its own memory is not counted here).
TEST_F(JSManagerTest, TheFramesEventsReachTheScriptsWithoutAHeapAllocation) {
    JSManager::StartRun();
    Frames(21);
    // Covers both forms of payload, the record and the plain number, since they may use different
    // storage.
    auto send = [] {
        battle::UIDataTransfer::SyncGlobalTime(12.5f);
        battle::UIDataTransfer::SyncBossStatus(true, 9001, 0.25f);
        battle::UIDataTransfer::UpdateExp(3);
    };
    // The first rounds may allocate while the storage grows to its size. Trace() allocates as
    // well, so it is called before the count is read and not again until the difference has been
    // checked.
    for (int i = 0; i < 3; ++i) send();
    Trace();
    const uint64_t before = test_support::AllocationCount();
    send();
    EXPECT_EQ(test_support::AllocationCount() - before, 0u);
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           "event onSyncGlobalTime object:{\"Type\":0,\"Param1\":12.5,\"Param2\":0,\"Param3\":0,"
                           "\"Param4\":0}",
                           "event onSyncBossStatus object:{\"Type\":0,\"Param1\":1,\"Param2\":9001,\"Param3\":0.25,"
                           "\"Param4\":0}",
                           "event onAddExp number:3"}));
}

TEST_F(JSManagerTest, AScriptMaySendAndQueueCommandsInsideAnEventHandler) {
    JSManager::StartRun();
    Frames(21);
    battle::UIDataTransfer::UIEvents.clear();
    // Switches the fixture's handler to answering an event with a command and an event of its own.
    Host->environment->Global().Set("echoCommand", true);
    Trace();
    battle::UIDataTransfer::UpdateGold(12);
    // The handler queued a command and sent a nested event before the outer send returned.
    ASSERT_EQ(battle::UIDataTransfer::UIEvents.size(), 1u);
    EXPECT_EQ(battle::UIDataTransfer::UIEvents[0].Command, battle::UIEventToCSharp::UpgradeLevel);
    EXPECT_EQ(battle::UIDataTransfer::UIEvents[0].Param1, 12);
    // The outer line comes first because the handler records an event before it sends the nested
    // one.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"event onAddGold number:12", "event echo object:null"}));
    battle::UIDataTransfer::UIEvents.clear();
}

TEST_F(JSManagerTest, EventsAndTheCallFunctionReachTheScripts) {
    JSManager::StartRun();
    JSManager::DispatchJSEvent("early");  // before the start: lost
    Frames(21);
    Trace();
    JSManager::DispatchJSEvent("onDead");
    JSManager::DispatchJSEvent("onLevel", int32_t{7});
    // The record reaches the script as an object with the same fields in the same order, fractions
    // and negative values included.
    JSManager::DispatchJSEvent("onHit", NumberRecord{{"Type", 0}, {"Param1", 1.5}, {"Param2", 2}, {"Param3", 0}, {"Param4", -4}});
    EXPECT_EQ(Trace(), (std::vector<std::string>{"event onDead object:null", "event onLevel number:7",
                                                 "event onHit object:{\"Type\":0,\"Param1\":1.5,\"Param2\":2,"
                                                 "\"Param3\":0,\"Param4\":-4}"}));
    // The request is JSON with the function's name and its argument, and the answer comes back as
    // text.
    EXPECT_EQ(Live()->JSCallFunc(R"({"func":"GetServantChatFunc","args":12})"), "GetServantChatFunc(12)");
    // The same function, asked through the channel the views use.
    const JSCallResult asked = JSCallChannel::JSCallFunc(R"({"func":"GetServantChatFunc","args":12})");
    EXPECT_TRUE(asked.Ok) << asked.Error;
    EXPECT_EQ(asked.Value, "GetServantChatFunc(12)");
    E.Destroy(&Host->Object());
    // Destroy() takes effect with the next frame, so the host's call handler is gone only after
    // this.
    Frames(1);
    const JSCallResult gone = JSCallChannel::JSCallFunc(R"({"func":"GetServantChatFunc","args":12})");
    // A missing host is reported through the result, so a view that asks has to look at Ok before
    // it uses Value.
    EXPECT_FALSE(gone.Ok);
    EXPECT_EQ(gone.Error, "no script host is running");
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
    // Taken while the host lives, to show later that a handle held from outside does not keep the
    // environment alive.
    platform::js::ScriptObject global = Host->environment->Global();
    LogCapture log;
    E.Destroy(&Host->Object());
    Frames(1);
    EXPECT_EQ(Live(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "host saw dispose"));
    // Destroying the host is not quitting, so the scripts are told of the dispose alone.
    EXPECT_FALSE(log.Contains(LogLevel::Info, "host saw quit"));
    // The trace outlives the disposed environment only as a dead handle.
    EXPECT_FALSE(global.IsAlive());
}

TEST_F(JSManagerTest, QuittingTellsTheScriptsBeforeTheHostIsDisposed) {
    JSManager::StartRun();
    Frames(21);
    ASSERT_NE(Live(), nullptr);
    LogCapture log;
    E.Quit();
    // The texts are in the order they were logged, so the positions of two lines tell which came
    // first.
    const auto lines = log.Texts(LogLevel::Info);
    auto find = [&](std::string_view text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    const auto quit = find("host saw quit");
    const auto dispose = find("host saw dispose");
    // Both lines have to be found before they are compared: a missing dispose line would give
    // end() and still count as the later one.
    ASSERT_NE(quit, lines.end());
    ASSERT_NE(dispose, lines.end());
    EXPECT_LT(quit - lines.begin(), dispose - lines.begin());
}

TEST_F(JSManagerTest, ScriptErrorsAreLoggedAndTheFramesGoOn) {
    JSManager::StartRun();
    Frames(21);
    Host->environment->Global().Set("throwOnUpdate", true);
    LogCapture log;
    Frames(3);
    std::vector<std::string> errors = log.Texts(LogLevel::Exception);
    // One error for each of the three frames: a callback that throws stays registered, unlike one
    // that the budget stops.
    ASSERT_EQ(errors.size(), 3u);
    // The 10 is the line of the throw in the fixture's bootstrap, so an edit above that line
    // changes this text.
    EXPECT_NE(errors[0].find("scripts/bootstrap.mjs:10: Error: update broke"), std::string::npos) << errors[0];
}

TEST_F(JSManagerTest, AMissingOrBrokenBootstrapLeavesTheHostWithoutCallbacks) {
    struct Case {
        const char* Bootstrap;  // null: no bootstrap module at all
        const char* Error;      // what the one exception line says
    };
    // A start can fail at four points: parsing the module, linking its imports, running its
    // default export and finding it at all. The cases take them in that order.
    const Case cases[] = {
        {"export default function main(host) {\n  host.JsOnUpdate = ;\n}\n",
         "module load: scripts/bootstrap.mjs:2: SyntaxError"},
        {"import { x } from './lib/nope.mjs';\nexport default function main(host) { host.JsOnUpdate = () => {}; }\n",
         "module link: Error: module not found: 'scripts/lib/nope.mjs' imported from 'scripts/bootstrap.mjs'"},
        {"export default function main(host) {\n  host.JsOnUpdate = () => {};\n  throw new TypeError('no');\n}\n",
         "scripts/bootstrap.mjs default export: scripts/bootstrap.mjs:3: TypeError: no"},
        {nullptr, "module not found: 'scripts/bootstrap.mjs'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        E.Destroy(&Host->Object());
        // The previous host has to be gone before the script table is changed and its successor is
        // made.
        E.RunFrame();
        BuiltinScripts::Clear();
        if (c.Bootstrap) BuiltinScripts::Add("scripts/bootstrap.mjs", c.Bootstrap);
        Host = &E.CreateObject("main").AddComponent<JSManager>();
        JSManager::StartRun();
        LogCapture log;
        Frames(25);
        ASSERT_NE(Host->environment, nullptr);
        std::vector<std::string> errors = log.Texts(LogLevel::Exception);
        // The 25 frames leave four after the failed start, so a single error also shows that the
        // start is not tried again.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.Error), std::string::npos) << errors[0];
    }
}

TEST_F(JSManagerTest, RestartDropsEventsUntilTheNewHostStarts) {
    JSManager::StartRun();
    Frames(21);
    JSManager::Restart();
    JSManager::DispatchJSEvent("lost");  // the old host counts as gone at once
    JSEventChannel::DispatchJSEvent("lost too", int32_t{1});
    EXPECT_EQ(Live(), nullptr);
    // The old host goes at the end of the next frame, in which the new one already counts.
    Frames(20);
    EXPECT_EQ(Live(), nullptr);
    JSEventChannel::DispatchJSEvent("still lost");
    Frames(1);
    ASSERT_NE(Live(), nullptr);
    // Host still holds the old host's address; it is compared here and not read through.
    EXPECT_NE(Live(), Host);
    // The test created no second object, so the restart made this one and gave it the old one's
    // name.
    EXPECT_EQ(Live()->Object().Name(), "main");
    Trace();
    JSManager::DispatchJSEvent("found");
    JSEventChannel::DispatchJSEvent("found too", int32_t{2});
    EXPECT_EQ(Trace(), (std::vector<std::string>{"event found object:null", "event found too number:2"}));
}

TEST_F(JSManagerTest, AsyncRestartWaitsScaledTimeThroughTheBoundRunner) {
    {
        LogCapture log;
        JSManager::AsyncRestart();  // no runner bound yet
        // Without a runner the wait cannot begin; the call logs one error and returns.
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    }
    platform::engine::SceneObject& launcher = E.CreateObject("launcher");
    launcher.SetKeptAlive(true);
    RoutineOwner& owner = launcher.AddComponent<RoutineOwner>();
    // The lambdas hold a reference to the owner, so they may be called only while the launcher
    // object exists.
    GlobalCoroutine::StartCoroutine = [&owner](platform::engine::Routine r) { return owner.StartRoutine(std::move(r)); };
    GlobalCoroutine::StopCoroutine = [&owner](platform::engine::RoutineHandle h) { owner.StopRoutine(h); };
    JSManager::StartRun();
    Frames(21);
    JavaScriptLauncher* first = Live();
    ASSERT_NE(first, nullptr);
    UILayer::Clear();
    UILayer::Packages.AddPackage("Menu", R"({"components": {}})");
    UILayer::Packages.AddPackage("Battle", R"({"components": {}})");
    // Stopped before the restart is asked for, so that none of its waiting time can pass yet.
    E.Clock().SetTimeScale(0);
    JSManager::AsyncRestart();
    // At 0.02 s a frame this is 0.2 s of unscaled time, twice the wait, so a wait on unscaled time
    // would have ended here.
    Frames(10);
    EXPECT_EQ(Live(), first) << "time stands still at scale 0";
    EXPECT_EQ(UILayer::Packages.Count(), 2u) << "the packages stay while the restart waits";
    E.Clock().SetTimeScale(1);
    // Four frames make 0.08 s, short of the 0.1 s wait. The three that follow bring it to 0.14 s,
    // clear of the boundary on both sides.
    Frames(4);
    EXPECT_EQ(Live(), first);
    EXPECT_EQ(UILayer::Packages.Count(), 2u);
    Frames(3);
    EXPECT_EQ(Live(), nullptr) << "0.1 s of scaled time has passed";
    EXPECT_EQ(UILayer::Packages.Count(), 0u) << "every UI package went with the restart";
    // The new host waits out its own twenty frames before it starts.
    Frames(22);
    ASSERT_NE(Live(), nullptr);
    EXPECT_NE(Live(), first);
}

// A script that never returns, at load or in a per-frame callback, is stopped within its budget and
// the frames go on; the stopped per-frame callback is unregistered, the others keep running.
TEST_F(JSManagerTest, ARunawayScriptIsStoppedAndItsPerFrameCallbackUnregistered) {
    const platform::js::ScriptLimits saved = JavaScriptLauncher::Limits;
    // Set before the host starts; the budgets of 100 and 200 ms appear again in the error texts
    // below.
    JavaScriptLauncher::Limits.CallBudgetMs = 100;
    JavaScriptLauncher::Limits.LoadBudgetMs = 200;
    // This test needs counters that survive a stopped callback, so its own bootstrap takes the
    // place of the fixture's.
    BuiltinScripts::Clear();
    BuiltinScripts::Add("scripts/bootstrap.mjs",
                        "export default function main(host) {\n"
                        "  globalThis.updates = 0; globalThis.lates = 0;\n"
                        "  host.JsOnUpdate = function spinOnUpdate(dt) {\n"
                        "    globalThis.updates++;\n"
                        "    if (globalThis.spin) { try { for (;;) {} } catch (e) { globalThis.caught = 1; } }\n"
                        "  };\n"
                        "  host.JsLateUpdate = () => { globalThis.lates++; };\n"
                        "}\n");
    JSManager::StartRun();
    Frames(21);
    ASSERT_NE(Host->environment, nullptr);
    platform::js::ScriptObject global = Host->environment->Global();
    global.Set("spin", true);
    LogCapture log;
    Frames(3);
    // The start frame made one update and one late update. Of the three frames after it, just the
    // first still calls the update, which gives 1 + 1 = 2, while the late update runs in all
    // three, 1 + 3 = 4.
    EXPECT_EQ(global.Get("updates").ToInt32(), 2) << "one more call, the stopped one";
    EXPECT_EQ(global.Get("lates").ToInt32(), 4);
    EXPECT_TRUE(global.Get("caught").IsUndefined()) << "the stop cannot be caught";
    EXPECT_FALSE(Host->JsOnUpdate);
    std::vector<std::string> stopped = log.Texts(LogLevel::Exception);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_NE(stopped[0].find("interrupted: ran past its budget of 100 ms (in script callback spinOnUpdate)"),
              std::string::npos) << stopped[0];
    EXPECT_NE(stopped[0].find("spinOnUpdate@scripts/bootstrap.mjs:5"), std::string::npos) << stopped[0];
    EXPECT_TRUE(log.Contains(LogLevel::Error, "JsOnUpdate was stopped by the script limits and is unregistered"));

    // The same at load: the bootstrap module's body never ends.
    E.Destroy(&Host->Object());
    E.RunFrame();
    BuiltinScripts::Clear();
    BuiltinScripts::Add("scripts/bootstrap.mjs", "while (true) {}\nexport default function main(host) {}\n");
    Host = &E.CreateObject("main").AddComponent<JSManager>();
    // The capture is used again, so the first part's exception must not count in the second.
    log.Clear();
    // StartRun() is not called again: the release is static and still holds, so the new host
    // counts from its first frame.
    Frames(25);
    ASSERT_NE(Host->environment, nullptr);
    std::vector<std::string> errors = log.Texts(LogLevel::Exception);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("module eval: interrupted: ran past its budget of 200 ms (in module scripts/bootstrap.mjs)"),
              std::string::npos) << errors[0];
    // The limits are static and would carry over into later tests.
    JavaScriptLauncher::Limits = saved;
}

}  // namespace
}  // namespace app
