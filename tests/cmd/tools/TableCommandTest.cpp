// contenttool table over a loose content tree: what it prints and how it exits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Game/XPlatform.h"
#include "app/Resource/TableJson.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XPath.h"
#include "cmd/tools/contenttool/TableCommand.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/EngineLog.h"
#include "platform/reflect/Reflect.h"

namespace contenttool {
namespace {

namespace fs = std::filesystem;
using platform::engine::AppFolders;

// Each test runs the command in-process on a temporary content root. The root, the platform flag
// and the table caches are process-wide, so TearDown puts them back for the tests that follow.
class TableCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // Kept because the command is run with --content pointing at the temporary tree.
        SavedRoot = AppFolders::ContentRoot();
        Dir = fs::temp_directory_path() / ("tablecommand_test_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        Put("Skill.tab", "id\tName\n1\tFire\n2\t\"Ice\"\n");
        // In row 1 ClassId holds "x", which is no number, while row 2 is good: a typed load
        // reports the first and still prints the second.
        Put("Mismatch.tab", "id\tClassId\n1\tx\n2\t3\n");
        // Lines end in a bare carriage return. The exit code cases expect such a file to be
        // refused, typed or not.
        Put("CrOnly.tab", "id\tName\r1\tFire\r2\tIce\r");
        app::TableDatabase::ClearCache();
        app::TableJson::Clear();
    }
    void TearDown() override {
        app::TableDatabase::ClearCache();
        app::TableJson::Clear();
        AppFolders::SetContentRoot(SavedRoot);
        app::XPlatform::isWindowsDebug = false;
        // The roots are reloaded after the content root and the flag are restored, so that they
        // are not rebuilt from the test's values.
        app::XPath::ReloadRoots();
        fs::remove_all(Dir);
    }
    void Put(const std::string& file, const std::string& text) {
        const fs::path path = Dir / "Tables" / file;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the command reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Runs "table ARGS... --content DIR"; the exit code, with stdout in `out`.
    int Run(std::vector<std::string> args, std::string& out) {
        // The command name takes the place of argv[0], ahead of the caller's arguments.
        args.insert(args.begin(), "table");
        args.push_back("--content");
        args.push_back(Dir.string());
        // The pointers are taken after the last insertion, because growing args could move its
        // strings and leave them dangling. As args is a copy owned by this call, they stay valid
        // until the command returns.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        testing::internal::CaptureStdout();
        const int code = TableCommand(static_cast<int>(argv.size()), argv.data());
        out = testing::internal::GetCapturedStdout();
        return code;
    }
    platform::engine::LogCapture Quiet;
    std::string SavedRoot;
    fs::path Dir;
};

TEST_F(TableCommandTest, ExitCodes) {
    // 0 means the rows were printed without a complaint, 1 that they were printed although a value
    // did not fit its field, and 2 that nothing was printed. Code 2 covers a missing or unreadable
    // table, an unknown class, an unknown option, and --class without --typed.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* printed;  // text expected in stdout; "" when nothing is printed
    } cases[] = {
        {{"Skill"}, 0, "\"Fire\""},
        {{"Skill", "--typed"}, 0, "\"Ice\""},
        {{"Mismatch", "--typed", "--class", "SkillDeploy"}, 1, "\"ClassId\": 3"},
        {{"Missing"}, 2, ""},
        {{"CrOnly"}, 2, ""},
        {{"CrOnly", "--typed"}, 2, ""},
        {{"Missing", "--typed", "--class", "SkillDeploy"}, 2, ""},
        {{"Skill", "--typed", "--class", "NoSuchDeploy"}, 2, ""},
        {{"Skill", "--class", "SkillDeploy"}, 2, ""},
        {{"Skill", "--bogus"}, 2, ""},
    };
    for (const auto& c : cases) {
        // Several cases use the same table, so a cached load from an earlier case could hide the
        // errors this one should meet.
        app::TableDatabase::ClearCache();
        app::TableJson::Clear();
        std::string out;
        const std::string label = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(Run(c.args, out), c.code) << label;
        if (*c.printed) {
            EXPECT_NE(out.find(c.printed), std::string::npos) << label << ":\n" << out;
        } else {
            EXPECT_EQ(out, "") << label;
        }
    }
}

TEST_F(TableCommandTest, TypedRowsKeepDeclarationOrder) {
    std::string out;
    ASSERT_EQ(Run({"Skill", "--typed"}, out), 0);
    // The key field comes first and every field of the class is printed, set or not.
    const size_t id = out.find("\"id\"");
    const size_t name = out.find("\"Name\"");
    const size_t desc = out.find("\"Desc\"");
    ASSERT_NE(id, std::string::npos) << out;
    // Checking id against npos is enough. If Name were missing, its npos would pass this line but
    // fail the next, as npos is less than nothing.
    EXPECT_LT(id, name);
    EXPECT_LT(name, desc);
}

// The linear object build prints exactly what member-by-member assignment printed: rows in the
// order of their key's first appearance, a repeated key holding its last row.
TEST_F(TableCommandTest, OutputIsTheOneAssignmentByKeyGives) {
    std::string text = "id\tName\tLevel\n";
    // 211 is prime, so the first 211 rows have distinct, shuffled keys (0, 112, 13, ...) and rows
    // 211 to 299 repeat the keys of rows 0 to 88. Key 0 comes first with n0 and ends up holding
    // n211, level 1.
    for (int i = 0; i < 300; ++i) text += std::to_string((i * 7919) % 211) + "\tn" + std::to_string(i) + "\t" + std::to_string(i % 5) + "\n";
    Put("Many.tab", text);
    platform::reflect::Json expected = platform::reflect::Json::object();
    for (int i = 0; i < 300; ++i) {
        const int key = (i * 7919) % 211;
        platform::reflect::Json row = platform::reflect::Json::object();
        row["id"] = key;
        row["Name"] = "n" + std::to_string(i);
        row["Level"] = i % 5;
        // Assigning to an existing key replaces the row but keeps its place, which is the order
        // the command must reproduce.
        expected[std::to_string(key)] = row;
    }
    std::string out;
    ASSERT_EQ(Run({"Many"}, out), 0);
    // The output is indented by two spaces and ends with a newline. The replace handler
    // substitutes invalid UTF-8, where the default would throw.
    EXPECT_EQ(out, expected.dump(2, ' ', false, platform::reflect::Json::error_handler_t::replace) + "\n");
}

}  // namespace
}  // namespace contenttool
