// Packing content trees into the text archive, and the single-file scramble commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Utility/FileHelper.h"
#include "cmd/tools/contenttool/ContentPack.h"
#include "cmd/tools/contenttool/FileCommands.h"
#include "platform/archive/ZipReader.h"
#include "platform/engine/EngineLog.h"

namespace contenttool {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The view's length comes from the literal's terminating zero, so text with an embedded zero byte
// would be cut short here; Wide.tab is therefore given as a byte list.
Bytes B(std::string_view s) { return {s.begin(), s.end()}; }

// SetUp builds a small content tree on disk, and the tests pack or scramble it with the real file
// commands. Outputs go beside the content folder, under the same Dir, so one remove_all in
// TearDown clears both.
class ContentPackTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of one another's tree.
        Dir = fs::temp_directory_path() / ("contentpack_test_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        Put("Tables/Skill.tab", B("Id\tName\n1\tFire\n"));
        // This one begins with the UTF-8 byte order mark and holds one three-byte character. The
        // mark matters: the refusal test shows that the same character in a table without it stops
        // the pack.
        Put("Tables/Map/Forest.tab", B("\xEF\xBB\xBFId\tName\n1\t\xE6\xA3\xAE\n"));
        // A UTF-16 little-endian mark followed by "Id": text that is not UTF-8 but names its own
        // encoding is accepted.
        Put("Tables/Wide.tab", {0xFF, 0xFE, 'I', 0, 'd', 0});
        Put("JsonCfg/webInit.json", B("{\"url\":\"\"}"));
        Put("TsProject/output/main.js", B("export default 1;\n"));
        Put("TsProject/src/main.ts", B("not packed"));
        Put("Other/readme.txt", B("not packed"));
    }
    void TearDown() override { fs::remove_all(Dir); }
    void Put(const std::string& relative, const Bytes& bytes) {
        const fs::path path = Dir / "content" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file that cannot be read comes back as empty bytes, so a missing file shows up as a failed
    // comparison and not as an exception.
    Bytes Read(const fs::path& path) { return app::FileHelper::GetBytesFromFile(path.string()).value_or(Bytes{}); }
    fs::path Content() const { return Dir / "content"; }
    platform::engine::LogCapture Quiet;
    fs::path Dir;
};

TEST_F(ContentPackTest, PacksThePackedFoldersUnderTheirKeysInOrder) {
    // Version 0 stores the files plain; 3, 4 and 5 scramble them.
    for (int version : {0, 3, 4, 5}) {
        PackResult packed = PackContent(Content(), version);
        ASSERT_TRUE(packed.Ok) << (packed.Errors.empty() ? "" : packed.Errors[0]);
        platform::archive::ZipReadResult read = platform::archive::ReadZip(packed.Archive);
        ASSERT_TRUE(read.Ok);
        std::vector<std::string> names;
        for (const auto& e : read.Entries) names.push_back(e.Name);
        // A key is the path below the content root with each slash turned into an underscore, so
        // Tables/Map/Forest.tab becomes Tables_Map_Forest.tab. SetUp never writes
        // JsonCfg_vertables.json: PackContent adds it. The indexes used below rely on this sorted
        // order, with Forest at 2 and Skill at 3.
        EXPECT_EQ(names, (std::vector<std::string>{"JsonCfg_vertables.json", "JsonCfg_webInit.json", "Tables_Map_Forest.tab", "Tables_Skill.tab",
                                                   "Tables_Wide.tab", "TsProject_output_main.js"}));
        EXPECT_EQ(app::FileHelper::CopyTo(read.Entries[3].Data), B("Id\tName\n1\tFire\n"));
        // The stored bytes equal the source at version 0 and must differ from it at the others,
        // which proves that the scrambling took place.
        EXPECT_EQ(read.Entries[3].Data == B("Id\tName\n1\tFire\n"), version == 0);
        if (version != 0) {
            // The third byte of a scrambled entry is its version number.
            EXPECT_EQ(read.Entries[3].Data[2], version);
        }
        // The decoded text has lost the three mark bytes that the source file starts with.
        EXPECT_EQ(app::FileHelper::DecodeText(read.Entries[2].Data), "Id\tName\n1\t\xE6\xA3\xAE\n");
        // Packing again gives the same bytes, scrambled or not.
        EXPECT_EQ(PackContent(Content(), version).Archive, packed.Archive) << version;
    }
}

TEST_F(ContentPackTest, RefusesFilesThatWouldReadBackWrong) {
    struct Case {
        std::string Path;
        Bytes Data;
        std::vector<std::string> Named;
    };
    // Four refusals: two paths that both give the key Tables_Map_Forest.tab; plain data that
    // starts with PK, as scrambled data does; a table with C3 FB, which is not valid UTF-8; and a
    // table with valid non-ASCII UTF-8 but no byte order mark.
    const std::vector<Case> cases = {
        {"Tables/Map_Forest.tab", B("Id\n"), {"Tables/Map/Forest.tab", "Tables/Map_Forest.tab"}},
        {"JsonCfg/list.json", B("PKG names"), {"JsonCfg/list.json"}},
        {"Tables/Gbk.tab", {'I', 'd', '\t', 0xC3, 0xFB, '\n'}, {"Tables/Gbk.tab"}},
        {"Tables/Utf8.tab", B("Id\t\xE6\xA3\xAE\n"), {"Tables/Utf8.tab"}},
    };
    for (const Case& c : cases) {
        Put(c.Path, c.Data);
        PackResult packed = PackContent(Content(), 0);
        EXPECT_FALSE(packed.Ok) << c.Path;
        // Exactly one error is expected, so a key collision is reported once, naming both paths.
        ASSERT_EQ(packed.Errors.size(), 1u) << c.Path;
        for (const std::string& name : c.Named) EXPECT_NE(packed.Errors[0].find(name), std::string::npos) << packed.Errors[0];
        // The bad file has to go before the next case, or that case would find two errors; the
        // successful pack after the loop depends on it too.
        fs::remove(Content() / c.Path);
    }
    EXPECT_TRUE(PackContent(Content(), 0).Ok);
    EXPECT_FALSE(PackContent(Content(), 6).Ok);
    EXPECT_FALSE(PackContent(Dir / "nowhere", 0).Ok);
}

TEST_F(ContentPackTest, PackWritesTheArchiveFile) {
    const fs::path out = Dir / "package" / "textzip";
    // The package folder does not exist yet, so PackFolder has to create it.
    EXPECT_EQ(PackFolder(Content(), out, 5), 0);
    EXPECT_EQ(Read(out), PackContent(Content(), 5).Archive);
    Put("Tables/Bad.tab", B("PK\x03zz"));
    EXPECT_EQ(PackFolder(Content(), Dir / "package" / "other", 0), 1);
    // A refused pack returns 1 and leaves no output file behind.
    EXPECT_FALSE(fs::exists(Dir / "package" / "other"));
}

TEST_F(ContentPackTest, ScrambleAndUnscrambleSingleFiles) {
    const fs::path plain = Content() / "Tables" / "Skill.tab";
    for (int version : {3, 4, 5}) {
        const fs::path stored = Dir / ("s" + std::to_string(version));
        const fs::path back = Dir / ("b" + std::to_string(version));
        ASSERT_EQ(ScrambleFile(version, plain, stored), 0);
        EXPECT_EQ(Read(stored)[2], version);
        ASSERT_EQ(UnscrambleFile(stored, back), 0);
        EXPECT_EQ(Read(back), Read(plain));
        // Detecting a changed byte is asked of versions 4 and 5 alone.
        if (version == 3) continue;
        Bytes damaged = Read(stored);
        // Flipping one bit of the last byte leaves the mark and the version intact, so the refusal
        // must come from a check on the content.
        damaged.back() ^= 0x10;
        Put("damaged", damaged);
        EXPECT_EQ(UnscrambleFile(Content() / "damaged", Dir / "never"), 1);
        EXPECT_FALSE(fs::exists(Dir / "never"));
    }
    // The PK mark and version 5 with a single byte after them: too short to unscramble.
    Put("short", B("PK\x05\x01"));
    EXPECT_EQ(UnscrambleFile(Content() / "short", Dir / "never"), 1);
    EXPECT_EQ(UnscrambleFile(plain, Dir / "never"), 1);                 // not scrambled
    // The file s4 was left by the loop's second pass.
    EXPECT_EQ(ScrambleFile(4, Dir / "s4", Dir / "never"), 1);           // already marked
    EXPECT_EQ(ScrambleFile(6, plain, Dir / "never"), 1);
    EXPECT_EQ(ScrambleFile(4, Dir / "missing", Dir / "never"), 1);
    // The failing calls all share this output path, so one check shows that none of them wrote
    // anything.
    EXPECT_FALSE(fs::exists(Dir / "never"));
}

}  // namespace
}  // namespace contenttool
