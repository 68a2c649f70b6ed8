/*
 * Runs small script modules in a real script environment and checks what their calls do to the
 * event bus and the log. One module comes from the fixture folder and covers event order, argument
 * errors and exceptions; the other is held in memory and covers listeners that outlive their
 * environment. The bus and the debug flags are static, so state left by a test would reach the
 * next one.
 */
#include "app/TS/ScriptBindings.h"
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include "app/Common/Event/GameEventCenter.h"
#include "app/Debug/Dbg.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

using platform::engine::LogCapture;
using platform::engine::LogLevel;
using platform::js::DirectoryModuleSource;
using platform::js::JsEnvironment;

TEST(ScriptBindingsTest, ScriptsReachTheEventBusAndTheLogByName) {
    platform::engine::Engine engine;
    auto env = JsEnvironment::Create({std::make_shared<DirectoryModuleSource>(std::string(GAME_FIXTURES_DIR) + "/ts")});
    ASSERT_NE(env, nullptr);
    ASSERT_TRUE(InstallScriptBindings(*env, engine));
    // Both flags start off, so the later check that ShowDbg is on proves that the script changed
    // it.
    Dbg::IsDebugBuild = false;
    Dbg::ShowDbg = false;
    LogCapture log;
    std::optional<platform::js::ScriptValue> seen = env->RunModuleDefault("scripts/events.mjs", {});
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->ToText(), "b1 a1 b2 a2 a4 scalenull");
    EXPECT_TRUE(Dbg::ShowDbg);
    // The script's listener for this event must be gone from the bus by the time the module
    // returns.
    EXPECT_FALSE(GameEventCenter::HasEvent("OnTimeScaleChanged"));

    // A listener that throws costs one error line with its script position, and the module still
    // runs to its result. Only the start is compared, as further text may follow.
    std::vector<std::string> errors = log.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << "one line for the throwing listener";
    EXPECT_TRUE(errors[0].starts_with("scripts/events.mjs:14: Error: listener broke")) << errors[0];
    EXPECT_EQ(log.Texts(LogLevel::Info),
              (std::vector<std::string>{"started b1 a1 b2 a2 a4 scalenull", "<color=FF0000>red</color>"}));
    EXPECT_EQ(log.Texts(LogLevel::Warning),
              (std::vector<std::string>{"Dbg.LogColor: argument 2: expected a colour {r, g, b, a}"}));
    std::vector<std::string> exceptions = log.Texts(LogLevel::Exception);
    ASSERT_EQ(exceptions.size(), 1u);
    EXPECT_TRUE(exceptions[0].starts_with("TypeError: null has no properties\nmain@scripts/events.mjs:"))
        << exceptions[0];
    Dbg::ShowDbg = false;
}

TEST(ScriptBindingsTest, ListenersOfAClosedEnvironmentStaySilent) {
    {
        // The inner block ends the environment and the engine while the static bus lives on.
        platform::engine::Engine engine;
        auto env = JsEnvironment::Create({std::make_shared<platform::js::MapModuleSource>(
            std::map<std::string, std::string>{{"scripts/m.mjs",
                                                "export default () => GameEventCenter.AddListener('e', () => Dbg.Log('heard'));"}})});
        ASSERT_NE(env, nullptr);
        ASSERT_TRUE(InstallScriptBindings(*env, engine));
        ASSERT_TRUE(env->RunModuleDefault("scripts/m.mjs", {}));
        LogCapture log;
        GameEventCenter::Send("e");
        // Proves that the listener was really registered; without this the silence checked below
        // would mean nothing.
        EXPECT_EQ(log.Texts(LogLevel::Info), std::vector<std::string>{"heard"});
    }
    LogCapture log;
    GameEventCenter::Send("e");
    EXPECT_TRUE(log.Entries().empty());
    // Empties the static bus, so that nothing added here reaches a later test.
    GameEventCenter::ClearListener();
}

}  // namespace
}  // namespace app
