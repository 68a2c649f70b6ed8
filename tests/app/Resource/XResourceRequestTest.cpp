// URL reads as routines on the "XResource" object, stepping real frames against the loopback server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "platform/archive/ZipWriter.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "tests/platform/http/LoopbackServer.h"

namespace app {
namespace {

using platform::engine::LogCapture;
using platform::engine::LogLevel;
using testing_support::LoopbackServer;

// Combines an Engine that the tests step by hand with a real local server, so requests take real
// time while routines move on only in RunFrame. Callbacks often write to locals of the test, so
// each test runs frames until they have fired. RequestTimeouts is static and is reset on both
// sides of a test.
class XResourceRequestTest : public testing::Test {
protected:
    void SetUp() override {
        XResource::Init(Engine);
        XResource::RequestTimeouts = {};
    }
    void TearDown() override { XResource::RequestTimeouts = {}; }
    // Runs frames (2 ms of wall time apart) until done() or the deadline.
    int RunUntil(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(10)) {
        int frames = 0;
        const auto until = std::chrono::steady_clock::now() + deadline;
        // The condition is tested before the first frame, so nothing runs if it already holds.
        // Reaching the deadline is not reported here, which is why callers check their result
        // afterwards. The steady clock keeps the wait independent of changes to the system time.
        while (!done() && std::chrono::steady_clock::now() < until) {
            Engine.RunFrame();
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }
    LogCapture Log;
    platform::engine::Engine Engine;
    LoopbackServer Server;
};

TEST_F(XResourceRequestTest, InitMakesOneKeptAliveObject) {
    ASSERT_TRUE(XResource::_inst);
    XResource* first = XResource::_inst.Get();
    // SetUp has already called Init, so this repeats it with the same engine and must find the
    // existing object instead of making another.
    XResource::Init(Engine);
    EXPECT_EQ(XResource::_inst.Get(), first);
    EXPECT_EQ(first->Object().Name(), "XResource");
    EXPECT_TRUE(first->Object().KeptAlive());
}

TEST_F(XResourceRequestTest, RequestBytesReportsProgressEveryFrameAndDeliversTheBytes) {
    const std::string body(6000, 'z');
    Server.Add("/textzip", {200, body, 1500, 40});
    std::optional<std::vector<uint8_t>> got;
    std::vector<float> progress;
    bool failed = false;
    XResource::LoadBytes(
        Server.Url("/textzip"), [&](std::vector<uint8_t> bytes) { got = std::move(bytes); }, [&] { failed = true; },
        [&](float p) { progress.push_back(p); });
    // Read after LoadBytes, whose first step has already run and reported once. If the transfer
    // finishes in the fifth frame from here, the frames before it add four reports, and 1 + 4
    // equals the difference of 5 checked below.
    const uint64_t startFrame = Engine.FrameCount();
    RunUntil([&] { return got.has_value() || failed; });
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(std::string(got->begin(), got->end()), body);
    // One report in the starting step and one per frame after it until the frame that finished.
    EXPECT_EQ(progress.size(), Engine.FrameCount() - startFrame);
    // Requires at least one value strictly between 0 and 1, so a loader that reported just the
    // start and the end would fail.
    bool partial = false;
    for (float p : progress) partial = partial || (p > 0.0f && p < 1.0f);
    EXPECT_TRUE(partial);
    EXPECT_EQ(Log.Count(LogLevel::Warning), 0u);
}

TEST_F(XResourceRequestTest, RequestBytesOnA404LogsAndCallsOnError) {
    bool failed = false, succeeded = false;
    const std::string url = Server.Url("/missing");
    XResource::LoadBytes(url, [&](std::vector<uint8_t>) { succeeded = true; }, [&] { failed = true; });
    RunUntil([&] { return failed || succeeded; });
    EXPECT_TRUE(failed);
    EXPECT_FALSE(succeeded);
    // The failure is a single Warning here, whereas the text loader logs its failures as Error.
    EXPECT_EQ(Log.Texts(LogLevel::Warning), std::vector<std::string>{"RequestFile:HTTP 404 path:" + url});
}

TEST_F(XResourceRequestTest, RequestTextAnswersEvenOnErrors) {
    Server.Add("/cfg.json", {200, "\xEF\xBB\xBF{\"a\":1}"});
    Server.Add("/empty", {200, ""});
    struct Case {
        std::string Path;
        std::string Text;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {"/cfg.json", "\xEF\xBB\xBF{\"a\":1}", ""},  // read as it is, mark kept
        {"/missing", "", "Request Text Error:HTTP 404 url:" + Server.Url("/missing")},
        {"/empty", "", "GetResourceText Error, text = null" + Server.Url("/empty")},
    };
    // The success callback runs in every case, even for a 404, so callers of LoadText can wait for
    // it alone. An empty body with status 200 is logged as an error too, and the text is then "".
    for (const Case& c : cases) {
        // Cleared for each case, because the error list is compared as a whole and would still
        // hold the message of the case before.
        Log.Clear();
        std::optional<std::string> text;
        XResource::LoadText(Server.Url(c.Path), [&](std::string t) { text = std::move(t); });
        RunUntil([&] { return text.has_value(); });
        ASSERT_TRUE(text.has_value()) << c.Path;
        EXPECT_EQ(*text, c.Text);
        const auto errors = Log.Texts(LogLevel::Error);
        EXPECT_EQ(errors, c.Error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Error});
    }
}

TEST_F(XResourceRequestTest, ASilentServerEndsInAnErrorWithinTheTimeouts) {
    LoopbackServer::Route silent;
    silent.Silent = true;
    Server.Add("/silent", silent);
    XResource::RequestTimeouts = {1000, 1000};
    bool failed = false;
    std::optional<std::string> text;
    // Only the failure callback is expected to run, so the success callback is left null. The text
    // request below has no failure callback and reports the same timeout by delivering "".
    XResource::LoadBytes(Server.Url("/silent"), nullptr, [&] { failed = true; });
    XResource::LoadText(Server.Url("/silent"), [&](std::string t) { text = std::move(t); });
    // Both requests wait side by side. The eight seconds are an outer limit: if the timeouts did
    // not work, the loop would still end and the checks below would fail.
    RunUntil([&] { return failed && text.has_value(); }, std::chrono::seconds(8));
    EXPECT_TRUE(failed);
    EXPECT_EQ(text, std::optional<std::string>(""));
}

TEST_F(XResourceRequestTest, CacheTableZipRunsAsARoutine) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps parallel runs apart.
    const fs::path dir = fs::temp_directory_path() / ("cachetablezip_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The entry name is the archive key of "Tables/Skill.tab", with the slash turned into "_",
    // which is how the lookup by path finds it.
    auto archive = platform::archive::WriteZip({{"Tables_Skill.tab", {'I', 'd', '\n'}}});
    {
        // The inner block closes the stream, so the whole archive is on disk before the routine
        // opens it.
        std::ofstream out(dir / "textzip", std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.Bytes.data()), static_cast<std::streamsize>(archive.Bytes.size()));
    }
    platform::engine::AppFolders::SetPackagePath(dir.string());
    XPath::ReloadRoots();
    // Both caches are static, so they are emptied first; otherwise the size of 1 checked below
    // could include entries from elsewhere.
    XResource::ZipTextCache.clear();
    XResource::ZipTextCachePkg.clear();
    XResource::_inst->StartRoutine(XResource::CacheTableZip());
    // One frame is enough when the package folder is an ordinary path, as the archive is then read
    // from disk and not requested.
    Engine.RunFrame();
    EXPECT_EQ(XResource::LoadTableText("Tables/Skill.tab"), "Id\n");
    EXPECT_EQ(XResource::ZipTextCachePkg.size(), 1u);

    // A "jar:" location is read over a URL request; one that fails leaves the caches as they were.
    platform::engine::AppFolders::SetPackagePath("jar:file:///app.apk!/assets");
    XPath::ReloadRoots();
    const std::string shipped = "jar:file:///app.apk!/assets/textzip";
    Log.Clear();
    bool ended = false;
    // Wraps the routine so that the flag is set after the inner one has ended, which gives the
    // frame loop something to wait for. The captures live in the lambda object and not in the
    // coroutine, so run has to stay alive until the routine is finished.
    auto run = [&]() -> platform::engine::Routine {
        co_await XResource::_inst->StartRoutine(XResource::CacheTableZip());
        ended = true;
    };
    XResource::_inst->StartRoutine(run());
    RunUntil([&] { return ended; });
    EXPECT_TRUE(ended);
    // Both attempts fail at the same location, so the same message appears twice.
    EXPECT_EQ(Log.Texts(LogLevel::Error), (std::vector<std::string>{"Request TableZip File Error:" + shipped,
                                                                     "Request TableZip File Error:" + shipped}));
    EXPECT_EQ(Log.Count(LogLevel::Warning), 2u);  // the request, and the updater stand-in
    // The table still comes from the entries cached by the first read, which shows that the failed
    // request did not empty them.
    EXPECT_EQ(XResource::LoadTableText("Tables/Skill.tab"), "Id\n");
    // The caches outlive this test, so they are emptied to keep its table out of later ones.
    XResource::ZipTextCache.clear();
    XResource::ZipTextCachePkg.clear();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace app
