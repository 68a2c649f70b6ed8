/*
 * Drives the start-up version check and the package download step against a loopback server, and
 * checks the resulting callbacks, stored files, log lines and requests. ConfigureServer puts
 * settings in the text cache, from which RunInitRequest asks the server and, on success, fills
 * updCfg. Upgrade fills updCfg by hand instead, so RunDownload can start at the package list. Both
 * runners turn engine frames until the callback comes and then go on for a while, so that a second
 * call is counted. The settings are static members shared by all tests, so what one test changes
 * must be put back before the next.
 */
#include "app/Net/WebRequestManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Game/XPlatform.h"
#include "tests/app/Net/NetFixture.h"

namespace app {
namespace {

using platform::engine::LogLevel;
using Route = ::testing_support::LoopbackServer::Route;

// What the settings of ConfigureServer ask, after the address.
const std::string kQuery = "?ver=1.2&channel=main&time=7&build_no=42&platform=Standalone";

// Lists built in these tests take their md5 from the resource host's own function, so the expected
// value has the same text form as the one computed for a download.
std::string Md5(std::string_view text) { return XResource::CalcMD5CRC(text); }

class WebRequestManagerTest : public testing_support::NetFixture {
protected:
    // The base must run first, as it empties the store and the caches. The desktop platform makes
    // the check use entry_urld and end its query with platform=Standalone, as kQuery expects.
    void SetUp() override {
        NetFixture::SetUp();
        XPlatform::Platform = XPlatform::DesktopPlatform;
    }

    // Settings that point the version check at the loopback server.
    void ConfigureServer(const std::string& address) {
        // The phone address is under .invalid, a name reserved never to resolve, so a check that
        // picked the wrong entry could not reach the server by accident.
        PutText(XResource::ZipTextCache, WebRequestManager::WebInitPath,
                R"({"entry_url":"http://phone.invalid/v","entry_urld":")" + address +
                    R"(","git_ver":"1.2","channel":"main","ver_time":7,"build_no":"42"})");
    }
    // Gives nothing if the callback never came before the deadline, which is different from an
    // answer of false. Tests therefore compare with std::optional<bool>(false) and do not just
    // test the result for truth.
    std::optional<bool> RunInitRequest() {
        std::optional<bool> result;
        int calls = 0;
        WebRequestManager::InitRequest([&](bool upgrade) { result = upgrade, ++calls; });
        RunUntil([&] { return calls > 0; });
        // These extra frames, at least 30 of them over at least 300 ms, give a repeated callback
        // the time to arrive before the count is checked.
        RunQuietly();
        EXPECT_EQ(calls, 1);
        return result;
    }
    // The packaged list; the answer of the version check names the server list below /v/.
    void Upgrade(const std::string& packaged) {
        // The packaged list has a cache of its own, ZipTextCachePkg, while the settings of the
        // version check go into ZipTextCache.
        PutText(XResource::ZipTextCachePkg, "JsonCfg/bundles.json", packaged);
        // Setting updCfg directly stands for a version check that has succeeded. The path
        // ver/bundles.json is used in two forms: it is asked for flat, as /v/ver_bundles.json, and
        // stored under its own name, ver/bundles.json.
        WebRequestManager::updCfg = UpgradeConfig{
            "", UpgradeConfig::TextCfg{Server.Url("/v/"), "ver/tables.json", "ver/bundles.json"},
            UpgradeConfig::BundleCfg{Server.Url("/b/")}};
    }
    // Runs the package step to its end; how often OnFinish came.
    int RunDownload(std::vector<std::pair<int32_t, int32_t>>* progress = nullptr) {
        // The count stays 0 if the step never finishes before the deadline of RunUntil, so a
        // result of 1 proves both that it ended and that it ended once.
        int finished = 0;
        WebRequestManager::DownFixBundlesJson([&] { ++finished; },
                                              [&](int32_t current, int32_t total) {
                                                  if (progress != nullptr) progress->emplace_back(current, total);
                                              });
        RunUntil([&] { return finished > 0; });
        RunQuietly();
        return finished;
    }
    // The marker keeps a missing file apart from a stored but empty one, which would read as an
    // empty string.
    static std::string Stored(std::string_view name) {
        std::optional<SandboxStorage::Bytes> bytes = SandboxStorage::getInstance().Read(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }
};

TEST_F(WebRequestManagerTest, TheRequestAddressFollowsPlatformAndChannel) {
    WebInitCfg cfg{"http://m/v", "http://d/v", "1.0", "main", 99, "7"};
    EXPECT_EQ(cfg.GetRequestUrl(true, "Android"), "http://m/v?ver=1.0&channel=main&time=99&build_no=7&platform=Android");
    EXPECT_EQ(cfg.GetRequestUrl(false, "Standalone"),
              "http://d/v?ver=1.0&channel=main&time=99&build_no=7&platform=Standalone");
    cfg.channel = "debug";
    EXPECT_EQ(cfg.GetRequestUrl(true, "Android"), "http://d/v?ver=1.0&channel=debug&time=99&build_no=7&platform=Android");
    // Values are percent-encoded, so a version text cannot add a parameter or cut the query short:
    // & becomes %26, = becomes %3D, the space %20 and # becomes %23.
    cfg.git_ver = "1&x=2 #";
    EXPECT_EQ(cfg.GetRequestUrl(false, "Ios"), "http://d/v?ver=1%26x%3D2%20%23&channel=debug&time=99&build_no=7&platform=Ios");
}

TEST_F(WebRequestManagerTest, RecordsReadMissingMembersAsEmptyAndRefuseWrongKinds) {
    std::string error;
    std::optional<UpgradeConfig> cfg = UpgradeConfig::Read(R"({"Bundles":{"Root":"r"}})", error);
    ASSERT_TRUE(cfg);
    EXPECT_FALSE(cfg->Text);
    EXPECT_EQ(cfg->Bundles->Root, "r");
    // A missing member is accepted but one of the wrong kind is not: a number as Root refuses the
    // whole record. A bundles list is different again, as the next check shows that it may not be
    // missing.
    EXPECT_FALSE(UpgradeConfig::Read(R"({"Text":{"Root":5}})", error));
    EXPECT_FALSE(BundlesVersion::Read(R"({"time":3})", error));
    EXPECT_FALSE(BundlesVersion::Read("not json", error));
    std::optional<BundlesVersion> list =
        BundlesVersion::Read(R"({"time":3,"bundles":[{"path":"a","md5":"x"},{"path":"a","md5":"y"}]})", error);
    ASSERT_TRUE(list);
    // When a path is listed twice the first entry wins, so the answer is x and not y. The lookup
    // is case-sensitive, and an unknown path gives an empty string.
    EXPECT_EQ(list->GetVersion("a"), "x");
    EXPECT_EQ(list->GetVersion("A"), "");
    std::optional<TablesVersion> tables =
        TablesVersion::Read(R"({"time":1,"tables":[{"path":"t","md5":"1"}],"langxml":[{"path":"l","md5":"2"}]})", error);
    ASSERT_TRUE(tables);
    // One lookup serves both lists of the record: t comes from tables and l from langxml.
    EXPECT_EQ(tables->GetVersion("t"), "1");
    EXPECT_EQ(tables->GetVersion("l"), "2");
}

TEST_F(WebRequestManagerTest, AnAnswerIsKeptForTheRun) {
    Server.Add("/v" + kQuery, {200, R"({"logUrl":"l","Text":{"Root":"tr","TablesVer":"tv","BundlesVer":"bv"},"Bundles":{"Root":"br"}})"});
    ConfigureServer(Server.Url("/v"));
    EXPECT_EQ(RunInitRequest(), std::optional<bool>(true));
    EXPECT_EQ(WebRequestManager::GetCfgRoot(), "tr");
    EXPECT_EQ(WebRequestManager::GetTableVerPath(), "tv");
    EXPECT_EQ(WebRequestManager::GetBundlesVerPath(), "bv");
    EXPECT_EQ(WebRequestManager::GetBundlesRoot(), "br");
    const std::string request = Server.Requests().at(0);
    // The space at the end is the one before the protocol version in the request line, so the
    // match also proves that nothing follows the query.
    EXPECT_EQ(request.rfind("GET /v" + kQuery + " ", 0), 0u);
    // The answer can hold tokens: without the developer switch only its length is logged.
    bool whole = false, length = false;
    for (const std::string& t : Log.Texts(LogLevel::Info)) {
        whole = whole || t.find("\"logUrl\"") != std::string::npos;
        length = length || (t.rfind(Server.Url("/v"), 0) == 0 && t.find(" bytes") != std::string::npos);
    }
    EXPECT_FALSE(whole);
    EXPECT_TRUE(length);
}

TEST_F(WebRequestManagerTest, EveryFailedCheckGoesOnWithoutAnUpgrade) {
    Server.Add("/empty" + kQuery, {200, ""});
    Server.Add("/bad" + kQuery, {200, "{"});
    const std::string down = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/v";
    struct Case {
        std::string Address;
        LogLevel Level;
        std::string Line;
    };
    // A server that cannot be reached, a path without a route and an empty body are warnings; only
    // a body that is not JSON is an error.
    const std::vector<Case> cases = {
        {down, LogLevel::Warning, "Not found " + down + kQuery + ", Just skip upgrade"},
        {Server.Url("/missing"), LogLevel::Warning, "Not found " + Server.Url("/missing") + kQuery + ", Just skip upgrade"},
        {Server.Url("/empty"), LogLevel::Warning, Server.Url("/empty") + kQuery + " download empty!"},
        {Server.Url("/bad"), LogLevel::Error, Server.Url("/bad") + kQuery + " download can't parse! the text is not JSON"},
    };
    for (const Case& c : cases) {
        // Cleared in each round, so that a line logged for an earlier address cannot satisfy the
        // check of this one.
        Log.Clear();
        ConfigureServer(c.Address);
        EXPECT_EQ(RunInitRequest(), std::optional<bool>(false)) << c.Address;
        EXPECT_TRUE(Log.Contains(c.Level, c.Line)) << c.Line;
        EXPECT_FALSE(WebRequestManager::updCfg);
        EXPECT_EQ(WebRequestManager::GetCfgRoot(), "");
    }
}

TEST_F(WebRequestManagerTest, ContentWithoutSettingsNamesNoServer) {
    EXPECT_FALSE(WebRequestManager::HasWebInit());
    // Without settings the callback still comes, with false, so start-up can go on.
    EXPECT_EQ(RunInitRequest(), std::optional<bool>(false));
    ConfigureServer("http://x/v");
    EXPECT_TRUE(WebRequestManager::HasWebInit());
}

TEST_F(WebRequestManagerTest, ChangedPackagesAreDownloadedVerifiedAndUsed) {
    // The two packages cover both outcomes: a.pkg has another md5 in the new list and is fetched,
    // while SAME and same differ only in case, which the download step treats as equal.
    Upgrade(R"({"time":1,"bundles":[{"path":"a.pkg","md5":"old"},{"path":"b.pkg","md5":"SAME"}]})");
    const std::string list = R"({"time":2,"bundles":[{"path":"a.pkg","md5":")" + Md5("new a") +
                             R"("},{"path":"b.pkg","md5":"same"}]})";
    Server.Add("/v/ver_bundles.json", {200, list});
    Server.Add("/b/a.pkg", {200, "new a"});
    std::vector<std::string> unloaded;
    int resets = 0;
    // The hooks hold references to locals of this test. The fixture's TearDown clears them, so no
    // later test can call into variables that are gone.
    WebRequestManager::UnloadAssetBundle = [&](std::string_view name) { unloaded.emplace_back(name); };
    WebRequestManager::ResetBundleCache = [&] { ++resets; };
    std::vector<std::pair<int32_t, int32_t>> progress;
    EXPECT_EQ(RunDownload(&progress), 1);
    EXPECT_EQ(Stored("bundles/a.pkg"), "new a");
    EXPECT_EQ(Stored("ver/bundles.json"), list);
    EXPECT_EQ(unloaded, std::vector<std::string>{"a.pkg"});
    EXPECT_EQ(resets, 1);
    // The pairs are current and total. The total is 2 from the first report although only one
    // package is fetched, and current goes from 0 to 2 with no report at 1.
    EXPECT_EQ(progress, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 2}, {2, 2}}));
    EXPECT_TRUE(Log.Contains(LogLevel::Info, "DownloadBundles b.pkg same md5 => package:SAME download:same"));

    const FixPath fixed = WebRequestManager::TryGetFixPath("a.pkg", "default");
    EXPECT_EQ(fixed.Path, WebRequestManager::GetFixBundleUrl("a.pkg"));
    EXPECT_EQ(fixed.Md5, Md5("new a"));
    // Case differs, so the exact comparison counts b.pkg as changed, but no copy was downloaded.
    EXPECT_EQ(WebRequestManager::TryGetFixPath("b.pkg", "default").Path, "default");
    EXPECT_TRUE(Log.Contains(LogLevel::Error, "Fix bundle not found " + WebRequestManager::GetFixBundleUrl("b.pkg") + " !"));

    // The next start with the same list asks for nothing.
    Log.Clear();
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "[hotfixcheck]prev upgrade bundles version is latest!"));
    // The first run asked for the list and a.pkg, the second only for the list again, which makes
    // three.
    EXPECT_EQ(Server.Requests().size(), 3u);
}

TEST_F(WebRequestManagerTest, ACorruptOrCutPackageReplacesNothing) {
    Upgrade(R"({"time":1,"bundles":[]})");
    SandboxStorage::getInstance().Write("bundles/a.pkg", XResource::Bytes{'o', 'l', 'd'});
    SandboxStorage::getInstance().Write("bundles/c.pkg", XResource::Bytes{'o', 'l', 'd'});
    Server.Add("/v/ver_bundles.json", {200, R"({"time":2,"bundles":[{"path":"a.pkg","md5":")" + Md5("good a") +
                                                R"("},{"path":"c.pkg","md5":")" + Md5("good c") + R"("}]})"});
    // Two different failures: evil a arrives whole and has the length of good a, so only the md5
    // gives it away, while c.pkg claims 6 bytes and ends after 4.
    Server.Add("/b/a.pkg", {200, "evil a"});
    Route cut{200, "good"};
    cut.ClaimedLength = 6;
    Server.Add("/b/c.pkg", cut);
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_EQ(Stored("bundles/a.pkg"), "old");
    EXPECT_EQ(Stored("bundles/c.pkg"), "old");
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "DownloadBundles err urlPath:" + Server.Url("/b/a.pkg")));
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "DownloadBundles err urlPath:" + Server.Url("/b/c.pkg")));
    // A leftover temporary file is recognised by a backslash in its name. The walk does not enter
    // subfolders, which is enough here because both packages lie directly in this folder.
    for (const auto& entry : std::filesystem::directory_iterator(WebRequestManager::GetFixBundleUrl(""))) {
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << "temporary file left";
    }
}

// Loose content without a packaged list reads as an empty list without a word: the list is asked
// for on every package open.
TEST_F(WebRequestManagerTest, LooseContentWithoutAPackagedListIsQuiet) {
    // The test means nothing if a loose list exists, so it stops here in that case.
    ASSERT_FALSE(std::filesystem::exists(XPath::RootPath() + "JsonCfg/bundles.json"));
    XPlatform::isWindowsDebug = true;
    Upgrade(R"({"time":1,"bundles":[]})");
    const std::string stored = R"({"time":1,"bundles":[]})";
    SandboxStorage::getInstance().Write("ver/bundles.json", XResource::Bytes(stored.begin(), stored.end()));
    Log.Clear();
    for (int i = 0; i < 3; ++i) {
        // Upgrade cached a packaged list with time 1, so a time of 0 shows that with
        // isWindowsDebug set the cached text is not used and the list reads as empty.
        EXPECT_EQ(WebRequestManager::GetPkgBundlesVersion().time, 0);
        EXPECT_FALSE(WebRequestManager::HasFixBundle("a.pkg"));
    }
    XPlatform::isWindowsDebug = false;
    EXPECT_EQ(Log.Count(LogLevel::Error), 0u) << (Log.Texts(LogLevel::Error).empty() ? "" : Log.Texts(LogLevel::Error)[0]);
}

// The deadlines and the size cap are settings of the resource host; each test puts them back.
struct RequestLimitsGuard {
    // The values are saved when the guard is made, so it must be declared before a test changes
    // them. RequestTimeouts needs no place here, since the fixture sets it before and resets it
    // after a test.
    long List = XResource::ListDeadlineMs;
    long File = XResource::FileDeadlineMs;
    ~RequestLimitsGuard() {
        XResource::ListDeadlineMs = List;
        XResource::FileDeadlineMs = File;
    }
};

// A hostile package server cannot fill the memory or hold the step: an oversized package and one
// that trickles in both fail as downloads do, and the old copies stay.
TEST_F(WebRequestManagerTest, AnOversizedOrEndlessPackageFailsAndReplacesNothing) {
    RequestLimitsGuard guard;
    XResource::RequestTimeouts.MaxBodyBytes = 4096;
    XResource::RequestTimeouts.StallMs = 60000;  // only the deadline may end the trickle
    XResource::RequestTimeouts.MinBytesPerSecond = 1;
    XResource::FileDeadlineMs = 1000;
    Upgrade(R"({"time":1,"bundles":[]})");
    SandboxStorage::getInstance().Write("bundles/a.pkg", XResource::Bytes{'o', 'l', 'd'});
    SandboxStorage::getInstance().Write("bundles/c.pkg", XResource::Bytes{'o', 'l', 'd'});
    const std::string big(1 << 20, 'a');
    const std::string slow(400, 'c');
    Server.Add("/v/ver_bundles.json", {200, R"({"time":2,"bundles":[{"path":"a.pkg","md5":")" + Md5(big) +
                                                R"("},{"path":"c.pkg","md5":")" + Md5(slow) + R"("}]})"});
    Server.Add("/b/a.pkg", {200, big, 65536, 0});
    // 400 bytes in pieces of 2 make 200 pieces with a pause between them, so the file deadline of
    // 1000 ms passes long before the body is complete.
    Server.Add("/b/c.pkg", {200, slow, 2, 1000});
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(RunDownload(), 1);
    // The bound is below the 10 seconds that RunUntil waits, so a step that hangs fails here as
    // well as in the count.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(8));
    EXPECT_EQ(Stored("bundles/a.pkg"), "old");
    EXPECT_EQ(Stored("bundles/c.pkg"), "old");
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "RequestFile:the body is larger than the limit of 4096 bytes path:" +
                                                    Server.Url("/b/a.pkg")));
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "DownloadBundles err urlPath:" + Server.Url("/b/c.pkg")));
    for (const auto& entry : std::filesystem::directory_iterator(WebRequestManager::GetFixBundleUrl(""))) {
        EXPECT_EQ(entry.path().filename().string().find('\\'), std::string::npos) << "temporary file left";
    }
}

// The version check has the deadline of a list: a server that answers a byte at a time cannot
// hold start-up.
TEST_F(WebRequestManagerTest, AVersionCheckThatNeverEndsStopsAtTheListDeadline) {
    RequestLimitsGuard guard;
    XResource::RequestTimeouts.StallMs = 60000;
    XResource::RequestTimeouts.MinBytesPerSecond = 1;
    XResource::ListDeadlineMs = 800;
    // A thousand spaces sent one at a time keep data coming, so neither the stall limit nor the
    // minimum rate ends the request before the list deadline of 800 ms.
    Server.Add("/v" + kQuery, {200, std::string(1000, ' '), 1, 200});
    ConfigureServer(Server.Url("/v"));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(RunInitRequest(), std::optional<bool>(false));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(6));
    // Running out of time is reported like a server that cannot be reached, and start-up goes on
    // without an upgrade.
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "Not found " + Server.Url("/v") + kQuery + ", Just skip upgrade"));
}

TEST_F(WebRequestManagerTest, HostileNamesFromTheServerNeverLeaveTheFolder) {
    Upgrade(R"({"time":1,"bundles":[]})");
    // A name with "/" stays inside the folder: it is fetched flat and stored below "bundles/".
    Server.Add("/v/ver_bundles.json",
               {200, R"({"time":2,"bundles":[{"path":"../escape.pkg","md5":"1"},{"path":"/abs.pkg","md5":"2"},)"
                     R"({"path":"sub/x.pkg","md5":")" + Md5("pkg") +
                         R"("},{"path":"a\\b","md5":"4"},{"path":"..","md5":"5"}]})"});
    Server.Add("/b/sub_x.pkg", {200, "pkg"});
    EXPECT_EQ(RunDownload(), 1);
    // Only the list and sub_x.pkg are asked for. The other four names are refused before a request
    // is made, with one error each.
    EXPECT_EQ(Server.Requests().size(), 2u);
    EXPECT_EQ(Log.Count(LogLevel::Error), 4u);
    EXPECT_EQ(Stored("bundles/sub/x.pkg"), "pkg");
    // Seen from bundles/, the name ../escape.pkg would land directly in the root of the store, so
    // that is where the test looks.
    EXPECT_FALSE(std::filesystem::exists(testing_support::NetFixture::Folder().Root + "/escape.pkg"));

    // A list path that would leave the folder is neither asked for nor written.
    Log.Clear();
    // The stored location of the list comes from this setting too, so it is held to the same rule
    // as package names. The request count stays at 2.
    WebRequestManager::updCfg->Text->BundlesVer = "../../list.json";
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_EQ(Server.Requests().size(), 2u);
    EXPECT_EQ(WebRequestManager::TryGetFixPath("../escape.pkg", "default").Path, "default");
}

TEST_F(WebRequestManagerTest, AnEmptyNewerListFinishesOnceEvenWhenLaterFramesRun) {
    Upgrade(R"({"time":1,"bundles":[]})");
    Server.Add("/v/ver_bundles.json", {200, R"({"time":2,"bundles":[]})"});
    int finished = 0;
    // The progress callback may be null. The list is newer, 2 against 1, but has no entries, so
    // the step must finish without a download to trigger it.
    WebRequestManager::DownFixBundlesJson([&] { ++finished; }, nullptr);
    RunUntil([&] { return finished > 0; });
    for (int i = 0; i < 10; ++i) Engine.RunFrame();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "[hotfixcheck]Version don't need upgrade!"));
}

TEST_F(WebRequestManagerTest, AListThatIsNotNewerChangesNothing) {
    Upgrade(R"({"time":5,"bundles":[]})");
    // An equal time does not count as newer. Even though a.pkg is missing from the packaged list,
    // nothing is applied and the server's list is not stored.
    Server.Add("/v/ver_bundles.json", {200, R"({"time":5,"bundles":[{"path":"a.pkg","md5":"1"}]})"});
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "[hotfixcheck]package bundles version is latest!"));
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "[hotfixcheck]Version don't need upgrade!"));
    EXPECT_EQ(Stored("ver/bundles.json"), "<none>");
}

TEST_F(WebRequestManagerTest, AMissingOrUnreadableListFinishesTheStep) {
    std::vector<std::string> tips;
    WebRequestManager::SetTips = [&](const std::string& text) { tips.push_back(text); };
    Upgrade(R"({"time":1,"bundles":[]})");
    // No route exists yet, so the list is not found and the step falls back to local copies. The
    // same step then runs with a list that lacks its bundles member.
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "Not found " + Server.Url("/v/ver_bundles.json") + ", Just try local fix bundles"));

    Server.Add("/v/ver_bundles.json", {200, R"({"time":2})"});
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_TRUE(Log.Contains(LogLevel::Error, Server.Url("/v/ver_bundles.json") +
                                                  " config to BundlesVersion error: the text has no \"bundles\" list"));

    // Without the Text record there is no list address at all. The step still finishes once, and
    // the path getter gives an empty string.
    WebRequestManager::updCfg->Text.reset();
    EXPECT_EQ(RunDownload(), 1);
    EXPECT_EQ(WebRequestManager::GetBundlesVerPath(), "");
}

TEST_F(WebRequestManagerTest, BeforeTheCheckTheDefaultCopyIsUsed) {
    // updCfg is empty at this point because no check has run, so the caller gets its own default
    // path back together with a warning.
    EXPECT_EQ(WebRequestManager::TryGetFixPath("textzip", "pkg/textzip").Path, "pkg/textzip");
    EXPECT_TRUE(Log.Contains(LogLevel::Warning, "[hotfixcheck]load resource textzip before check upd not exist!"));
}

}  // namespace
}  // namespace app
