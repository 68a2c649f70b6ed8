/*
 * Checks file reading, listing, replacing and text streams on real files, and the rule for store
 * names on plain strings. Each file test works in a fresh temporary folder that is removed
 * afterwards, so counting the folder's entries reveals leftovers. Failures are expected as an
 * empty result or false, with an error string from some helpers and a logged error from others.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Utility/FileHelper.h"
#include "platform/engine/EngineLog.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class FileHelperFilesTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so it needs a buffer that can
        // be changed.
        std::string pattern = (fs::temp_directory_path() / "filesXXXXXX").string();
        Root = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(Root); }
    // Creates the parent folders first, so names such as "sub/deeper/d.tab" work. Binary mode
    // keeps the bytes as given.
    void Put(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(Root + "/" + name).parent_path());
        std::ofstream(Root + "/" + name, std::ios::binary) << text;
    }
    std::string Root;
};

TEST_F(FileHelperFilesTest, ReadAllBytes) {
    // The explicit length keeps the zero byte and what follows it; a plain literal would end at
    // "x".
    Put("a", std::string("x\0y", 3));
    std::string error;
    EXPECT_EQ(FileHelper::ReadAllBytes(Root + "/a", error), (Bytes{'x', 0, 'y'}));
    Put("empty", "");
    // An empty file is a success with no bytes, unlike a missing file or a folder, which give
    // nullopt.
    EXPECT_EQ(FileHelper::ReadAllBytes(Root + "/empty", error), Bytes{});
    EXPECT_EQ(FileHelper::ReadAllBytes(Root + "/none", error), std::nullopt);
    EXPECT_NE(error.find("/none"), std::string::npos);
    EXPECT_EQ(FileHelper::ReadAllBytes(Root, error), std::nullopt);
}

TEST_F(FileHelperFilesTest, FileListsPutAFoldersOwnFilesFirst) {
    // The files are created out of order and include one with another extension, so both the
    // sorting and the filter are tested.
    for (const char* name : {"b.tab", "a.tab", "x.txt", "sub/c.tab", "sub/deeper/d.tab", "zz/e.tab"}) Put(name, "");
    const std::vector<std::string> expected = {Root + "/a.tab", Root + "/b.tab", Root + "/sub/c.tab",
                                               Root + "/sub/deeper/d.tab", Root + "/zz/e.tab"};
    EXPECT_EQ(FileHelper::GetFileList(Root, ".tab"), expected);
    EXPECT_TRUE(FileHelper::GetFileList(Root + "/none", ".tab").empty());
}

// The mark stays in the text here, whereas OpenReader drops it. A missing file reads as empty
// text, so the caller can't tell it from an empty file.
TEST_F(FileHelperFilesTest, TextUtf8KeepsTheByteOrderMark) {
    Put("t", "\xEF\xBB\xBFok");
    EXPECT_EQ(FileHelper::GetTextUTF8(Root + "/t"), "\xEF\xBB\xBFok");
    EXPECT_EQ(FileHelper::GetTextUTF8(Root + "/none"), "");
}

TEST_F(FileHelperFilesTest, ReplaceFileLeavesOnlyTheNewFile) {
    Put("f", "old");
    std::string error;
    const Bytes bytes{'n', 'e', 'w'};
    ASSERT_TRUE(FileHelper::ReplaceFile(Root + "/f", bytes, error)) << error;
    std::ifstream in(Root + "/f");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    // One entry means that no helper file is left beside the new one.
    EXPECT_EQ(std::distance(fs::directory_iterator(Root), fs::directory_iterator()), 1);
    EXPECT_FALSE(FileHelper::ReplaceFile(Root + "/missing/f", bytes, error));
    // A missing parent folder is a failure and must not be created along the way.
    EXPECT_FALSE(fs::exists(Root + "/missing"));
    fs::create_directory(Root + "/dir");
    EXPECT_FALSE(FileHelper::ReplaceFile(Root + "/dir", bytes, error));
    // The two entries are "f" and "dir"; the failed replacements have left nothing else.
    EXPECT_EQ(std::distance(fs::directory_iterator(Root), fs::directory_iterator()), 2);
}

TEST_F(FileHelperFilesTest, ReplaceFileFailingHalfWayKeepsTheOldFile) {
    Put("f", "old");
    // The file-size limit stops the write after 100 of its bytes.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the
    // process.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept and the limit restored before it is checked, so that the test's own
    // output isn't cut off by the limit. The 1000 bytes go well past the 100 allowed.
    const bool replaced = FileHelper::ReplaceFile(Root + "/f", Bytes(1000, 'n'), error);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(replaced);
    EXPECT_NE(error.find("(write)"), std::string::npos) << error;
    std::ifstream in(Root + "/f");
    // The old content must survive a write that stops partway, and the partly written data must
    // not remain in the folder.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Root), fs::directory_iterator()), 1);
}

TEST_F(FileHelperFilesTest, TextReadersDecodeTheirEncoding) {
    Put("u8", "\xEF\xBB\xBFline1\nline2");
    auto reader = FileHelper::OpenReader(Root + "/u8");
    ASSERT_TRUE(reader);
    std::string line;
    std::getline(*reader, line);
    EXPECT_EQ(line, "line1");
    std::getline(*reader, line);
    EXPECT_EQ(line, "line2");
    // In little-endian order 2D 4E is U+4E2D and 0A 00 is the line break. The reader hands the
    // character on as UTF-8.
    Put("u16", std::string("\x2D\x4E\x0A\x00", 4));
    auto wide = FileHelper::OpenReader(Root + "/u16", "UTF-16LE");
    ASSERT_TRUE(wide);
    std::getline(*wide, line);
    EXPECT_EQ(line, "中");

    platform::engine::LogCapture cap;
    EXPECT_FALSE(FileHelper::OpenReader(Root + "/none"));
    EXPECT_FALSE(FileHelper::OpenReader(Root + "/u8", "NO-SUCH-ENCODING"));
    ASSERT_EQ(cap.Count(platform::engine::LogLevel::Error), 2u);
    // rfind with position 0 looks only at the start, so 0 means that the text begins with this
    // prefix.
    EXPECT_EQ(cap.Texts(platform::engine::LogLevel::Error)[0].rfind("OpenTextReaderError : ", 0), 0u);
}

TEST_F(FileHelperFilesTest, TextWritersFollowTheirMode) {
    using Mode = FileHelper::FileMode;
    // Reads through a separate stream. Each writer is a temporary that is closed at the end of its
    // statement, so its text is already in the file.
    auto read = [&](const std::string& name) {
        std::ifstream in(Root + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    { *FileHelper::OpenWriter(Root + "/w", Mode::Create) << "hello"; }
    EXPECT_EQ(read("w"), "hello");
    { *FileHelper::OpenWriter(Root + "/w", Mode::Append) << "!"; }
    EXPECT_EQ(read("w"), "hello!");
    { *FileHelper::OpenWriter(Root + "/w", Mode::Open) << "J"; }
    // Open starts writing at the beginning and keeps the rest: "J" replaces only the "h" of
    // "hello!".
    EXPECT_EQ(read("w"), "Jello!");
    { *FileHelper::OpenWriter(Root + "/w", Mode::OpenOrCreate) << "Y"; }
    EXPECT_EQ(read("w"), "Yello!");
    { *FileHelper::OpenWriter(Root + "/w", Mode::Truncate) << "x"; }
    EXPECT_EQ(read("w"), "x");
    platform::engine::LogCapture cap;
    // CreateNew refuses an existing file, Open a missing one, and Create doesn't make missing
    // folders. Each failure logs one error.
    EXPECT_FALSE(FileHelper::OpenWriter(Root + "/w", Mode::CreateNew));
    EXPECT_FALSE(FileHelper::OpenWriter(Root + "/none", Mode::Open));
    EXPECT_FALSE(FileHelper::OpenWriter(Root + "/no/dir", Mode::Create));
    ASSERT_EQ(cap.Count(platform::engine::LogLevel::Error), 3u);
    EXPECT_EQ(cap.Texts(platform::engine::LogLevel::Error)[0].rfind("OpenTextWriterError : ", 0), 0u);
}

TEST(FileHelperStoreName, OnlyNamesInsideTheFolderPass) {
    struct Case {
        std::string name;
        bool ok;
    };
    // A name is judged by its parts between slashes: a part that is empty, "." or ".." is refused,
    // while dots within a longer part, as in "c..d" or "...", pass. Backslashes and zero bytes are
    // refused as well.
    const std::vector<Case> cases = {
        {"k", true},         {"keyDeviceId", true}, {"sub/k", true},   {"a.b/c..d", true}, {"...", true},
        {"", false},         {"/k", false},         {"..", false},     {".", false},       {"../k", false},
        {"a/../k", false},   {"a/./k", false},      {"a//k", false},   {"a/", false},      {"a\\k", false},
        {std::string("a\0k", 3), false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(FileHelper::CheckStoreName(c.name, error), c.ok) << c.name;
        // The error text must be set exactly when the name is refused.
        EXPECT_EQ(error.empty(), c.ok) << c.name;
    }
}

}  // namespace
}  // namespace app
