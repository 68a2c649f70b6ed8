/*
 * Runs start-up for 21 frames on a fresh engine, checks its return value, frame rate and log
 * output, then puts process-wide state back for whatever test runs next in the process.
 */
#include "GameStartUp.h"

#include <gtest/gtest.h>

#include "app/Game/GlobalCoroutine.h"
#include "app/Resource/XPath.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

namespace game {
namespace {

using platform::engine::LogCapture;
using platform::engine::LogLevel;

TEST(GameStartUp, RunsTheDemoBootstrapOnTheDesktopPlatform) {
    const std::string contentRoot = platform::engine::AppFolders::ContentRoot();
    StartUpOptions options;
    options.Content.ContentDir = GAME_CONTENT_DIR;
    options.Frames = 21;
    // Declared outside the engine's block, so the zero counts after it also cover errors logged
    // while the engine is torn down.
    LogCapture log;
    {
        platform::engine::Engine engine;
        EXPECT_EQ(RunStartUp(engine, options), 0);
        EXPECT_EQ(engine.Display().TargetFrameRate, 60);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[bootstrap] scripts started on Standalone"));
    EXPECT_EQ(log.Count(LogLevel::Exception), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    EXPECT_FALSE(app::GlobalCoroutine::StartCoroutine);

    app::XPlatform::isWindowsDebug = false;
    app::JSManager::_paused = true;
    app::BuiltinScripts::Clear();
    platform::engine::AppFolders::SetContentRoot(contentRoot);
    app::XPath::ReloadRoots();
}

}  // namespace
}  // namespace game
