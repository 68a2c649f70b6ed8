/*
 * Checks which of several script sources serves a file and how a version record is parsed, with
 * loaders that hold their files in memory. JavaScriptLoader takes over the list of sources, picks
 * between them by the versions they report and closes them when it is closed. A source without a
 * version can still serve a file that no other source has. Text that ScriptVersion::Parse refuses
 * gives no version and one logged error.
 */
#include "app/TS/JavaScriptLoader.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/engine/EngineLog.h"

namespace app {
namespace {

// Closed is borrowed from the test and notes the order of closing. It has to live outside, because
// the loader owns the fakes.
struct FakeLoader : IScriptLoader {
    FakeLoader(std::optional<ScriptVersion> v, std::map<std::string, std::string> files, std::vector<std::string>* closed,
               std::string name)
        : Version(std::move(v)), Files(std::move(files)), Closed(closed), Name(std::move(name)) {}
    std::optional<ScriptVersion> version() const override { return Version; }
    bool FileExists(const std::string& p) override { return Files.contains(p); }
    std::string ReadFile(const std::string& p) override { return Files.contains(p) ? Files.at(p) : std::string(); }
    void Close() override { Closed->push_back(Name); }
    std::optional<ScriptVersion> Version;
    std::map<std::string, std::string> Files;
    std::vector<std::string>* Closed;
    std::string Name;
};

struct PreferenceCase {
    const char* Name;
    std::optional<int64_t> ArchiveTime;  // nullopt: the archive has no version file
    bool BuiltinHas, ArchiveHas;
    std::optional<std::string> Expected;
};

TEST(JavaScriptLoaderTest, TheNewestSourceServesAFileBothHold) {
    // The built-in source has time 0, and the archive wins only with a greater one: 5 wins, while
    // 0 and -1 leave the file to the built-in source. The versions matter only where both sources
    // hold the file.
    const PreferenceCase cases[] = {
        {"archive newer", 5, true, true, "archive"},
        {"archive at time 0", 0, true, true, "builtin"},
        {"archive without version file", std::nullopt, true, true, "builtin"},
        {"archive older than 0", -1, true, true, "builtin"},
        {"only the archive", std::nullopt, false, true, "archive"},
        {"only built in", 9, true, false, "builtin"},
        {"nowhere", 9, false, false, std::nullopt},
    };
    for (const PreferenceCase& c : cases) {
        std::vector<std::string> closed;
        std::vector<std::unique_ptr<IScriptLoader>> loaders;
        std::map<std::string, std::string> builtin, archive;
        if (c.BuiltinHas) builtin["scripts/a.mjs"] = "builtin";
        if (c.ArchiveHas) archive["scripts/a.mjs"] = "archive";
        loaders.push_back(std::make_unique<FakeLoader>(ScriptVersion{0, ""}, builtin, &closed, "builtin"));
        std::optional<ScriptVersion> archiveVersion;
        if (c.ArchiveTime) archiveVersion = ScriptVersion{*c.ArchiveTime, "h"};
        loaders.push_back(std::make_unique<FakeLoader>(archiveVersion, archive, &closed, "archive"));
        JavaScriptLoader loader("", std::move(loaders));
        std::string debugpath;
        EXPECT_EQ(loader.FileExists("scripts/a.mjs"), c.Expected.has_value()) << c.Name;
        // The fake returns an empty string for a file it lacks, so the empty optional for
        // "nowhere" must come from the loader itself.
        EXPECT_EQ(loader.ReadFile("scripts/a.mjs", debugpath), c.Expected) << c.Name;
        // The path is filled in even when the file is not found; with an empty root it is the name
        // alone.
        EXPECT_EQ(debugpath, "scripts/a.mjs");
        loader.Close();
        EXPECT_EQ(closed, (std::vector<std::string>{"builtin", "archive"})) << c.Name;
    }
}

TEST(JavaScriptLoaderTest, DebugPathsJoinTheRootWithForwardSlashes) {
    std::vector<std::string> closed;
    std::vector<std::unique_ptr<IScriptLoader>> loaders;
    loaders.push_back(std::make_unique<FakeLoader>(std::nullopt, std::map<std::string, std::string>{{"scripts\\b.mjs", "b"}},
                                                   &closed, "only"));
    JavaScriptLoader loader("C:\\work\\ts", std::move(loaders));
    // The fake knows the file only by its name with a backslash, so finding it shows that the name
    // is passed on unchanged and just the debug path is rewritten.
    std::optional<platform::js::ModuleText> text = loader.Load("scripts\\b.mjs");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text, "b");
    EXPECT_EQ(text->DebugPath, "C:/work/ts/scripts/b.mjs");
}

struct VersionCase {
    const char* Text;
    std::optional<int64_t> Time;
    const char* Hash;
};

TEST(ScriptVersionTest, ParsesTheVersionRecord) {
    // Missing fields take 0 and an empty hash, but a time that is present must be a whole number:
    // "12" and 1.5 are refused. The first time needs more than 32 bits.
    const VersionCase cases[] = {
        {R"({"time": 1700000000123, "hash": "abc"})", 1700000000123, "abc"},
        {R"({"hash": "x"})", 0, "x"},
        {R"({})", 0, ""},
        {R"({"time": "12"})", std::nullopt, ""},
        {R"({"time": 1.5})", std::nullopt, ""},
        {R"([1, 2])", std::nullopt, ""},
        {"not json", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const VersionCase& c : cases) {
        platform::engine::LogCapture log;
        std::optional<ScriptVersion> v = ScriptVersion::Parse(c.Text);
        ASSERT_EQ(v.has_value(), c.Time.has_value()) << c.Text;
        if (v) {
            EXPECT_EQ(v->time, *c.Time) << c.Text;
            EXPECT_EQ(v->hash, c.Hash) << c.Text;
        } else {
            EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 1u) << c.Text;
        }
    }
}

}  // namespace
}  // namespace app
