// The start-up chain over real frames: the tips and the loading bar, the launcher loaded once, the
// scripts released at its end, and an upgrade against a loopback content server.
#include "app/Startup/FirstStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/XPlatform.h"
#include "platform/engine/AppFolders.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Startup/GameInit.h"
#include "app/Startup/StartScenes.h"
#include "app/TS/JSManager.h"
#include "app/Utility/Loom.h"
#include "tests/app/Net/NetFixture.h"

namespace app {
namespace {

using platform::engine::LogLevel;
using Route = ::testing_support::LoopbackServer::Route;

// Runs the start-up chain on the network fixture's engine, with a recording screen in place of the
// real one and a launcher scene that counts its loads. JSManager::_paused is the end signal: it
// starts as true and the chain sets it to false when it releases the scripts.
class FirstStartTest : public testing_support::NetFixture {
protected:
    void SetUp() override {
        // The base goes first, since the engine, the folder and the server used below belong to
        // it. TearDown runs in the opposite order.
        NetFixture::SetUp();
        FirstStart::Reset();
        JSManager::_paused = true;
        // Loose assets: the launcher scene needs no package here; and no shipped archive, so the
        // chain's archive read keeps the texts the test puts in.
        XPlatform::_bInit = true;
        XPlatform::Platform = EPlatform::Editor;
        platform::engine::AppFolders::SetPackagePath(Folder().Root + "/no-package");
        {
            platform::engine::LogCapture quiet;
            XPath::ReloadRoots();
        }
        TableDatabase::ClearTextCache();
        TableDatabase::UnLoadAll();
        // The tips shown by the chain come from these rows, which is why the tests can compare
        // them as plain text.
        PutText(XResource::ZipTextCache, "Tables/StartTips.tab",
                "id\ttips\n1\tStarting\n2\tUpdating\n3\tCaching\n5\tEntering\n6\tNo update\n");
        Engine.Clock().SetFrameStep(0.02);
        // The test shares ownership of the screen, so its records can still be read after the
        // loading scene has dropped it.
        RegisterStartScenes(Engine, [this] {
            Screen = std::make_shared<RecordingLoadingScreen>();
            return Screen;
        });
        // The launcher without its script host: the test reads what the chain releases.
        Engine.Scenes().Register("Assets/Content/Launcher.scene", [this](platform::engine::Engine& e) {
            ++LauncherLoads;
            e.CreateObject("GameInit").AddComponent<GameInit>();
        });
    }
    void TearDown() override {
        Engine.Quit();
        FirstStart::Reset();
        JSManager::_paused = true;
        XPlatform::Platform = static_cast<EPlatform>(0);
        XPlatform::_bInit = false;
        TableDatabase::ClearTextCache();
        TableDatabase::UnLoadAll();
        NetFixture::TearDown();
    }
    // Callers check _paused again afterwards, so a chain that never finished is reported as such
    // and not as a wrong tip.
    void RunChain() {
        LoadFirstScene(Engine);
        RunUntil([] { return !JSManager::_paused; });
    }
    std::shared_ptr<RecordingLoadingScreen> Screen;
    int LauncherLoads = 0;
};

TEST_F(FirstStartTest, AnOfflineStartGoesStraightOnToTheLauncher) {
    RunChain();
    ASSERT_FALSE(JSManager::_paused);
    ASSERT_TRUE(Screen);
    // Rows 1 and 5 only: without an update to fetch, the tips for updating and caching are not
    // shown.
    EXPECT_EQ(Screen->Tips, (std::vector<std::string>{"Starting", "Entering"}));
    EXPECT_EQ(LauncherLoads, 1);
    EXPECT_EQ(Screen->Fades, (std::vector<float>{3.0f}));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "FadeOut progress in seconds:3"));
    EXPECT_NE(Loom::ins(), nullptr);
    ASSERT_FALSE(Screen->Progress.empty());
    EXPECT_EQ(Screen->Progress.front(), 0.7f);
    // The bar goes on filling after the archive was read, whatever the game time was then.
    for (int i = 0; i < 5; ++i) Engine.RunFrame();
    EXPECT_GT(Screen->Progress.back(), 0.7f);
    EXPECT_TRUE(std::is_sorted(Screen->Progress.begin(), Screen->Progress.end()));

    // A second chain does nothing at all.
    const size_t tips = Screen->Tips.size();
    FirstStart* first = FirstStart::Inst.Get();
    ASSERT_NE(first, nullptr);
    // Init is started again on the live object and given five frames to go on. Neither a new tip
    // nor a second launcher load may follow.
    first->StartRoutine(FirstStart::Init());
    for (int i = 0; i < 5; ++i) Engine.RunFrame();
    EXPECT_EQ(Screen->Tips.size(), tips);
    EXPECT_EQ(LauncherLoads, 1);
}

TEST_F(FirstStartTest, TheBarAnimatesFromGameTimeZero) {
    LoadFirstScene(Engine);
    Engine.RunFrame();
    // Zero is a valid start time here. The separate flag says whether the bar is moving, so a
    // start at 0 must not be taken for "not started".
    FirstStart::_startLoadSceneTime = 0;
    FirstStart::_loadSceneAnimating = true;
    // Drops the earlier values, so that the check below sees just what this one frame reported.
    Screen->Progress.clear();
    Engine.RunFrame();
    ASSERT_FALSE(Screen->Progress.empty());
    EXPECT_GT(Screen->Progress.back(), 0.7f);
}

TEST_F(FirstStartTest, TheScreenCallsAfterTheLoadingScreenWentDoNothing) {
    RunChain();
    FirstStart* first = FirstStart::Inst.Get();
    ASSERT_NE(first, nullptr);
    // The instance reference is empty after the frame that follows Destroy. The static calls below
    // then have no object to work on and must return quietly.
    Engine.Destroy(&first->Object());
    Engine.RunFrame();
    EXPECT_EQ(FirstStart::Inst.Get(), nullptr);
    const size_t tips = Screen->Tips.size();
    Log.Clear();
    FirstStart::SetTips("late");
    FirstStart::SetLoadingProgress(0.1f);
    FirstStart::SetOpening(2);
    EXPECT_EQ(Screen->Tips.size(), tips);
    EXPECT_EQ(Screen->Fades.size(), 1u);
    // SetOpening still logs its line without a screen, but no second fade reaches the recorder.
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "FadeOut progress in seconds:2"));
}

TEST_F(FirstStartTest, AnUpgradeWithOneFailingPackageFinishesOnceAndKeepsTheShippedCopy) {
    auto md5 = [](std::string_view text) { return XResource::CalcMD5CRC(text); };
    PutText(XResource::ZipTextCache, "JsonCfg/webInit.json",
            R"({"entry_url":"","entry_urld":")" + Server.Url("/check") + R"(","channel":"main"})");
    // The shipped list has time 1 and md5 values that match no download, while the server's list
    // has time 2 and real digests, so a, b and c all have to be fetched.
    PutText(XResource::ZipTextCachePkg, "JsonCfg/bundles.json",
            R"({"time":1,"bundles":[{"path":"a","md5":"0"},{"path":"b","md5":"0"},{"path":"c","md5":"0"}]})");
    Server.Add("/check?ver=&channel=main&time=0&build_no=&platform=Editor", {200, R"({"Text":{"Root":")" + Server.Url("/v/") +
                                   R"(","TablesVer":"ver/tables.json","BundlesVer":"ver/bundles.json"},)"
                                   R"("Bundles":{"Root":")" + Server.Url("/b/") + R"("}})"});
    // The check reply names "ver/bundles.json", but the request asks for "ver_bundles.json": the
    // slash is replaced as in the archive entries.
    Server.Add("/v/ver_bundles.json", {200, R"({"time":2,"bundles":[{"path":"a","md5":")" + md5("A") +
                                                R"("},{"path":"b","md5":")" + md5("B") + R"("},{"path":"c","md5":")" +
                                                md5("C") + R"("}]})"});
    // There is no route for /b/c, which makes it the one package that fails.
    Server.Add("/b/a", {200, "A"});
    Server.Add("/b/b", {200, "B"});
    XResource::TryGetFixPath = WebRequestManager::TryGetFixPath;
    RunChain();
    // Taken out before the first ASSERT, which could leave the test early and pass the static hook
    // on to the next one.
    XResource::TryGetFixPath = nullptr;
    ASSERT_FALSE(JSManager::_paused);
    EXPECT_EQ(LauncherLoads, 1);
    ASSERT_TRUE(Screen);
    EXPECT_EQ(Screen->Tips.front(), "Starting");
    EXPECT_EQ(Screen->Tips.back(), "Entering");
    // The counter reaches 3/3 although c failed, so a failed package counts as handled and does
    // not hold up the chain.
    EXPECT_NE(std::find(Screen->Tips.begin(), Screen->Tips.end(), "Updating 3/3"), Screen->Tips.end());
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "DownloadBundles err urlPath:" + Server.Url("/b/c")));
    // The table step ran after the package step: its list is missing on this server.
    EXPECT_TRUE(Log.Contains(LogLevel::Warning,
                             "Not found " + Server.Url("/v/ver_tables.json") + ", Just try local fix tables"));
    // The failed package keeps loading from the application package.
    Log.Clear();
    // For c the caller's default path comes back along with an error, while a resolves to its
    // downloaded copy.
    EXPECT_EQ(WebRequestManager::TryGetFixPath("c", "default").Path, "default");
    EXPECT_TRUE(Log.Contains(LogLevel::Error,
                             "Fix bundle not found " + SandboxStorage::getInstance().FullPath("bundles/c") + " !"));
    EXPECT_NE(WebRequestManager::TryGetFixPath("a", "default").Path, "default");
}

}  // namespace
}  // namespace app
