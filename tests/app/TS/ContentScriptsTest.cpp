/*
 * Starts the bootstrap that is built into the program, with no fixture in its place, and expects
 * it to log its start, register an update callback and raise no exception.
 */
#include <gtest/gtest.h>

#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

TEST(ContentScriptsTest, TheBuiltInBootstrapStartsAndLogs) {
    BuiltinScripts::Clear();
    RegisterContentScripts();
    ASSERT_NE(BuiltinScripts::Find("scripts/bootstrap"), nullptr);
    platform::engine::Engine engine;
    JSManager& host = engine.CreateObject("launcher").AddComponent<JSManager>();
    JSManager::StartRun();
    platform::engine::LogCapture log;
    // The scripts start in the 21st frame; one more runs with them live.
    for (int i = 0; i < 22; ++i) engine.RunFrame();
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info, "[bootstrap] scripts started"));
    EXPECT_TRUE(host.JsOnUpdate);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Exception), 0u);
    engine.Quit();
    JSManager::_paused = true;
    BuiltinScripts::Clear();
}

}  // namespace
}  // namespace app
