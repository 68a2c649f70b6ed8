// contenttool check over loose content trees: what it prints and how it exits.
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
#include "cmd/tools/contenttool/CheckCommand.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/EngineLog.h"

namespace contenttool {
namespace {

namespace fs = std::filesystem;
using platform::engine::AppFolders;

// The command works on process-wide state: loaded tables and the content root. The fixture saves
// the root, unloads tables on both sides of a test and puts the rest back, so tests do not affect
// one another.
class CheckCommandTest : public testing::Test {
protected:
    void SetUp() override {
        SavedRoot = AppFolders::ContentRoot();
        Dir = fs::temp_directory_path() / ("checkcommand_test_" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        app::TableDatabase::UnLoadAll();
    }
    void TearDown() override {
        app::TableDatabase::UnLoadAll();
        // The root and the flag are restored before the roots are reloaded, so the reload cannot
        // pick up a test's values.
        AppFolders::SetContentRoot(SavedRoot);
        app::XPlatform::isWindowsDebug = false;
        app::XPath::ReloadRoots();
        fs::remove_all(Dir);
    }
    // The name is relative to Tables and may contain folders, which are created as needed.
    void Put(const std::string& file, const std::string& text) {
        const fs::path path = Dir / "Tables" / file;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Runs "check ARGS..."; the exit code, with stdout in `out`.
    int Run(std::vector<std::string> args, std::string& out) {
        // Takes the place of the command name, so the options start at index 1.
        args.insert(args.begin(), "check");
        std::vector<char*> argv;
        // These pointers lead into the strings of args, which must not change until the command
        // returns.
        for (auto& a : args) argv.push_back(a.data());
        // A test may run the command more than once, and tables loaded by one run must not answer
        // for the next.
        app::TableDatabase::UnLoadAll();
        testing::internal::CaptureStdout();
        const int code = CheckCommand(static_cast<int>(argv.size()), argv.data());
        out = testing::internal::GetCapturedStdout();
        return code;
    }
    platform::engine::LogCapture Quiet;
    std::string SavedRoot;
    fs::path Dir;
};

TEST_F(CheckCommandTest, CleanTablesExitZeroAndPrintNothing) {
    // The references fit together: the mission names Spawn_1 and Map_1, both written below, and
    // the spawned monster 1 has a row too. The empty SpawnTimeline cell must pass without a
    // finding.
    Put("Mission.tab", "id\tSpawnTab\tSpawnTimeline\tMapResourceTab\n1\tSpawn_1\t\tMap_1\n");
    Put("MonsterSpawn/Spawn_1.tab", "id\tMonsterId\tMode\n1\t1\tRandomPoint\n");
    Put("Map/Map_1.tab", "id\tPath\n1\tMap/A\n");
    Put("Bullet.tab", "id\tDamageInterval\n1\t0.5\n");
    Put("Buff.tab", "id\tBuffType\n1\tFire\n");
    Put("DropItem.tab", "id\tPickSound\n1\t0\n");
    Put("Character.tab", "id\tSkills\n1\t1\n");
    Put("Monster.tab", "id\tSkill1\tDrop1\n1\t1\t[[1,1,1]]\n");
    Put("Skill.tab", "id\tCastCount\tTargetMethod\tCastMethod\n1\t1\tSelf\tImminently\n");
    std::string out;
    EXPECT_EQ(Run({"--content", Dir.string()}, out), 0);
    EXPECT_EQ(out, "");
}

TEST_F(CheckCommandTest, FindingsArePrintedOnePerLineAndFailTheRun) {
    std::string out;
    EXPECT_EQ(Run({"--content", std::string(GAME_FIXTURES_DIR) + "/tablecheck_malformed"}, out), 1);
    // The whole text is compared, so the order of the findings and the final line break count as
    // well.
    EXPECT_EQ(out,
              "Bullet.tab 配置错误, Value与定义的类型不匹配: fast\n"
              "Bullet.tab 配置错误, id:5 DamageInterval <= 0??\n"
              "Monster.tab 配置错误, Value与定义的类型不匹配: abc\n");
}

TEST_F(CheckCommandTest, LoggedProblemsAloneFailTheRun) {
    std::string out;
    // Nothing was Put, so the folder does not even exist; the exit code alone tells of the
    // failure.
    EXPECT_EQ(Run({"--content", Dir.string()}, out), 1);  // not even a mission table
    EXPECT_EQ(out, "");
}

TEST_F(CheckCommandTest, UsageErrors) {
    std::string out;
    // Bad usage exits with 2, apart from the 1 for faulty content: first an unknown option, then
    // an option without its value.
    EXPECT_EQ(Run({"--bogus"}, out), 2);
    EXPECT_EQ(Run({"--content"}, out), 2);
}

}  // namespace
}  // namespace contenttool
