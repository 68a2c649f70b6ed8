/*
 * Checks which copy of a script is served when built-in scripts compete with an archive or a loose
 * folder. The fixture registers a built-in scripts/a.mjs, each test places other copies and a
 * version file, and Served asks a loader chain which one wins. The archive is imitated by filling
 * XResource's static text cache, so the cache and the platform flag are reset both before and
 * after a test.
 */
#include "app/TS/ScriptDirectoryLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/Game/XPlatform.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/TS/BuiltinScriptLoader.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JavaScriptLoader.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::engine::LogCapture;

// Copies just the characters, with no terminating zero, as an archive entry would hold them.
XResource::Bytes B(std::string_view text) { return XResource::Bytes(text.begin(), text.end()); }

class ScriptDirectoryLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        XPlatform::isWindowsDebug = false;
        XResource::ZipTextCache.clear();
        BuiltinScripts::Clear();
        BuiltinScripts::Add("scripts/a.mjs", "builtin");
    }
    void TearDown() override {
        XPlatform::isWindowsDebug = false;
        XResource::ZipTextCache.clear();
        BuiltinScripts::Clear();
    }
    // Worked out anew on each call, because the desktop test changes the root path halfway
    // through.
    static std::string Directory() { return XPath::RootPath() + std::string(XPath::TSScriptPath); }
    // The archive's entry for a script path below the script folder.
    static std::string Key(const std::string& path) { return XPath::GetUniqueNameByFullpath(Directory() + path); }
    // Which copy of scripts/a.mjs the host's loader serves.
    static std::optional<std::string> Served() {
        // New loaders are built for each call, so that the answer can't depend on something a
        // loader kept from an earlier state of the cache.
        std::vector<std::unique_ptr<IScriptLoader>> loaders;
        loaders.push_back(std::make_unique<BuiltinScriptLoader>());
        // The built-in loader is listed first, yet the tests expect the directory copy to win with
        // a newer version, so list order alone doesn't decide.
        loaders.push_back(std::make_unique<ScriptDirectoryLoader>(Directory()));
        JavaScriptLoader loader("", std::move(loaders));
        std::string debugpath;
        return loader.ReadFile("scripts/a.mjs", debugpath);
    }
    LogCapture Quiet;
};

// The archive copy is there from the start; only the version file changes. Without one, or with
// time 0, the built-in copy stays, and time 1700000000 lets the archive win.
TEST_F(ScriptDirectoryLoaderTest, ArchiveCopyServesOnlyWhenItsVersionIsNewer) {
    XResource::ZipTextCache[Key("scripts/a.mjs")] = B("archive");
    XResource::ZipTextCache[Key("scripts/only.mjs")] = B("only");
    EXPECT_EQ(Served(), "builtin") << "no version file";

    XResource::ZipTextCache[Key("scripts/version.json")] = B(R"({"time": 0, "hash": "h"})");
    EXPECT_EQ(Served(), "builtin") << "time 0";

    XResource::ZipTextCache[Key("scripts/version.json")] = B(R"({"time": 1700000000, "hash": "h"})");
    ScriptDirectoryLoader directory(Directory());
    ASSERT_TRUE(directory.version().has_value());
    EXPECT_EQ(directory.version()->time, 1700000000);
    EXPECT_EQ(Served(), "archive");
    // A script that exists only in the archive is found through the directory loader too, and an
    // absent one is reported as absent.
    EXPECT_TRUE(directory.FileExists("scripts/only.mjs"));
    EXPECT_EQ(directory.ReadFile("scripts/only.mjs"), "only");
    EXPECT_FALSE(directory.FileExists("scripts/none.mjs"));
}

// Text that isn't JSON must give an empty version, not an exception.
TEST_F(ScriptDirectoryLoaderTest, AnUnreadableVersionFileGivesNoVersion) {
    XResource::ZipTextCache[Key("scripts/version.json")] = B("not json");
    EXPECT_FALSE(ScriptDirectoryLoader(Directory()).version().has_value());
}

TEST_F(ScriptDirectoryLoaderTest, DesktopDebugReadsLooseFiles) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path root = fs::temp_directory_path() / ("script_dir_" + std::to_string(::getpid()));
    fs::create_directories(root / "TsProject/output/scripts");
    std::ofstream(root / "TsProject/output/scripts/a.mjs") << "loose";
    std::ofstream(root / "TsProject/output/scripts/version.json") << R"({"time": 3})";
    const std::string before = platform::engine::AppFolders::ContentRoot();
    // XPath's roots must be reloaded after the content root changes, or Directory would still give
    // the old path. The same pair of calls restores the former root below, and the EXPECT between
    // them lets the test go on to that cleanup even when it fails.
    platform::engine::AppFolders::SetContentRoot(root.string());
    XPath::ReloadRoots();
    XPlatform::isWindowsDebug = true;
    EXPECT_EQ(Served(), "loose");
    platform::engine::AppFolders::SetContentRoot(before);
    XPath::ReloadRoots();
    fs::remove_all(root);
}

}  // namespace
}  // namespace app
