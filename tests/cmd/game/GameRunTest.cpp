// The program end to end: exit statuses, the summary, the content checks. Most cases run the
// built program itself, so every run starts from a fresh process.
#include "GameRun.h"
#include "RunSupport.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Game/FightData.h"
#include "app/Game/XPlatform.h"
#include "app/Resource/TableT/TableDatabase.h"
#include "app/Resource/XPath.h"
#include "app/Resource/XResource.h"
#include "app/TS/BuiltinScripts.h"
#include "app/TS/JSManager.h"
#include "battle/Bullet/BulletProperties.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/ecs/Transforms.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/ecs/Archetype.h"
#include "platform/ecs/EntityQuery.h"
#include "platform/ecs/World.h"
#include "platform/engine/AppFolders.h"
#include "platform/engine/Engine.h"
#include "tests/support/ClosedPort.h"
#include "platform/engine/EngineLog.h"
#include "platform/net/TcpSocket.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

struct ProgramRun {
    int Status = -1;
    std::string Out;
    std::string Err;
    // The summary is the last line printed, so trailing newlines are dropped first; otherwise the
    // text after the last newline would be empty. Output of a single line has no newline left and
    // is returned whole.
    std::string LastLine() const {
        std::string text = Out;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        const size_t nl = text.rfind('\n');
        return nl == std::string::npos ? text : text.substr(nl + 1);
    }
};

// Makes one shell word of any text: inside single quotes only the quote itself is special, and it
// is replaced by '\'' (close, escaped quote, open again).
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One folder for each test name, made on first use and reused by later calls in the same test. It
// needs a running test, since current_test_info returns null outside one.
fs::path ScratchDir() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(::testing::TempDir()) / (std::string("game_run_") + info->name());
    fs::create_directories(dir);
    return dir;
}

// Runs the built program through the shell and waits for it. Standard output and error go to
// separate files, so a test can tell the summary from the log, and standard input is empty, so the
// program cannot wait for typing.
ProgramRun RunProgram(const std::vector<std::string>& args) {
    static int counter = 0;
    const fs::path dir = ScratchDir();
    // The number is raised here and only read on the next line, so the two files of one run share
    // it.
    const fs::path out = dir / ("out" + std::to_string(++counter));
    const fs::path err = dir / ("err" + std::to_string(counter));
    std::string command = Quote(GAME_BINARY);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    // A shell that ended abnormally gives -1, which matches none of the expected statuses.
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.Out = ReadAll(out);
    run.Err = ReadAll(err);
    return run;
}

struct StatusCase {
    std::vector<std::string> Args;
    int Status;
    const char* ErrorPart;  // in standard error; "" for none
};

TEST(GameRun, ExitStatuses) {
    const StatusCase cases[] = {
        {{"--help"}, kExitOk, ""},
        {{"--bogus"}, kExitBadArguments, "unknown option --bogus"},
        {{"--mission", "first"}, kExitBadArguments, "bad value for --mission: first"},
        {{"--dt", "0"}, kExitBadArguments, "bad value for --dt"},
        {{"-port:x"}, kExitBadArguments, "bad port"},
        {{"--mission", "424242", "--max-seconds", "1"}, kExitBadContent,
         "mission 424242 has no row in the mission table Tables/Mission.tab"},
        {{"--hero", "424242", "--max-seconds", "1"}, kExitBadContent, "hero 424242 has no row"},
        {{"--archive", "/no/such/folder/textzip"}, kExitBadContent, "the content archive /no/such/folder/textzip is missing"},
        {{"--content", "/no/such/folder"}, kExitBadContent, "the content folder /no/such/folder is missing"},
        {{"--quiet", "--max-seconds", "1"}, kExitOk, ""},
    };
    // The checks use EXPECT, so a failing case does not hide the ones after it; the first argument
    // and the captured error text tell which case it was.
    for (const StatusCase& c : cases) {
        const ProgramRun run = RunProgram(c.Args);
        EXPECT_EQ(run.Status, c.Status) << c.Args[0] << "\n" << run.Err;
        EXPECT_NE(run.Err.find(c.ErrorPart), std::string::npos) << c.Args[0] << "\n" << run.Err;
    }
}

// Each test process has a folder of its own (the tests' main): the scratch files and the per-user
// data, its own and those of the programs it starts, go there, never to the shared temporary
// folder or the user's own data, so two checkouts running their suites at once never meet.
TEST(GameRun, ScratchFilesAndUserDataStayInTheFolderOfTheirTestProcess) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const fs::path own = fs::path(data).parent_path();
    ASSERT_TRUE(fs::is_directory(own)) << own;
    // Compares paths by their text alone, so the file need not exist. With own as /t/a, /t/a/x
    // becomes x and lies inside, while /t/b becomes ../b and does not. An empty result means that
    // no relative path exists.
    const auto inside = [&own](const fs::path& p) {
        const fs::path rel = p.lexically_normal().lexically_relative(own);
        return !rel.empty() && *rel.begin() != "..";
    };
    EXPECT_TRUE(inside(ScratchDir())) << ScratchDir();
    EXPECT_TRUE(inside(fs::temp_directory_path())) << fs::temp_directory_path();
    const std::string userData = (fs::path(data) / "game_core").string();
    // Read after the main pointed it there, not before.
    EXPECT_EQ(platform::engine::AppFolders::PersistentDataPath(), userData);
    // A child process inherits the environment, so the folder it reports must be the one this
    // process was given.
    const ProgramRun run = RunProgram({"--max-seconds", "1"});
    ASSERT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_NE(run.Err.find("SandBoxPath:" + userData + "\n"), std::string::npos) << run.Err;
}

TEST(GameRun, AnUnknownMissionLoadsNoBattle) {
    // Asks for JSON so that the last check means something: the summary would contain the word
    // outcome, and a run refused for its mission must print none. The two searches of standard
    // error show that it stopped before a scene or the bootstrap was reached.
    const ProgramRun run = RunProgram({"--mission", "424242", "--json"});
    EXPECT_EQ(run.Status, kExitBadContent);
    EXPECT_EQ(run.Err.find("LoadScene:"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("[bootstrap]"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out.find("outcome"), std::string::npos);
}

TEST(GameRun, BrokenArchivesExitNamingTheFile) {
    const fs::path dir = ScratchDir();
    const std::string shipped = ReadAll(GAME_TEXTZIP);
    // Guards the test itself: with an empty or tiny archive, cutting it in half would prove
    // little.
    ASSERT_GT(shipped.size(), 100u);
    const fs::path truncated = dir / "truncated.zip";
    const fs::path garbage = dir / "garbage.zip";
    // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the program starts.
    std::ofstream(truncated, std::ios::binary) << shipped.substr(0, shipped.size() / 2);
    std::ofstream(garbage, std::ios::binary) << "this is not an archive at all";
    for (const fs::path& broken : {truncated, garbage}) {
        const ProgramRun run = RunProgram({"--archive", broken.string(), "--max-seconds", "1"});
        EXPECT_EQ(run.Status, kExitBadContent) << run.Err;
        EXPECT_NE(run.Err.find("the content archive " + broken.string() + " is broken"), std::string::npos) << run.Err;
    }
}

TEST(GameRun, TwoRunsWithTheSameOptionsPrintTheSameSummary) {
    const std::vector<std::string> args = {"--json", "--quiet", "--max-seconds", "4"};
    const ProgramRun a = RunProgram(args);
    const ProgramRun b = RunProgram(args);
    ASSERT_EQ(a.Status, kExitOk) << a.Err;
    ASSERT_EQ(b.Status, kExitOk) << b.Err;
    // The ordered type keeps the keys as they were printed; plain json would sort them, and the
    // check of their order below would say nothing.
    nlohmann::ordered_json ja = nlohmann::ordered_json::parse(a.LastLine(), nullptr, false);
    nlohmann::ordered_json jb = nlohmann::ordered_json::parse(b.LastLine(), nullptr, false);
    ASSERT_TRUE(ja.is_object()) << a.Out;
    std::vector<std::string> keys;
    for (const auto& item : ja.items()) keys.push_back(item.key());
    // The order of the keys is part of what is promised here, so a new summary field has to be
    // added to this list in its place.
    EXPECT_EQ(keys, (std::vector<std::string>{"outcome", "battle_seconds", "frames", "kills", "bosses_killed",
                                              "bosses_total", "level", "exp", "gold", "max_monsters", "max_bullets",
                                              "wall_seconds", "speed", "frame_ms_median", "frame_ms_max"}));
    EXPECT_EQ(ja["outcome"], "timeout");
    // 4 s in steps of the default 0.02 s make 200 frames.
    EXPECT_EQ(ja["frames"], 200);
    EXPECT_DOUBLE_EQ(ja["battle_seconds"].get<double>(), 4.0);
    // Wall-clock values can only be checked for being present and not negative. They are then
    // removed from both summaries, because they differ from run to run.
    for (const char* wall : {"wall_seconds", "speed", "frame_ms_median", "frame_ms_max"}) {
        EXPECT_GE(ja[wall].get<double>(), 0.0) << wall;
        ja.erase(wall);
        jb.erase(wall);
    }
    EXPECT_EQ(ja.dump(), jb.dump());
    EXPECT_EQ(a.Err.find("[game] "), std::string::npos);  // quiet: no progress
}

TEST(GameRun, PackagesAndLooseFilesPlayTheSameMission) {
    // 30 seconds are long enough for kills to happen, which is checked before the comparison. A
    // difference between the archive and the loose files then has a real battle in which to show.
    const ProgramRun packed = RunProgram({"--json", "--quiet", "--max-seconds", "30"});
    const ProgramRun loose = RunProgram({"--json", "--quiet", "--max-seconds", "30", "--content", GAME_CONTENT_DIR});
    ASSERT_EQ(packed.Status, kExitOk) << packed.Err;
    ASSERT_EQ(loose.Status, kExitOk) << loose.Err;
    nlohmann::ordered_json a = nlohmann::ordered_json::parse(packed.LastLine(), nullptr, false);
    nlohmann::ordered_json b = nlohmann::ordered_json::parse(loose.LastLine(), nullptr, false);
    ASSERT_TRUE(a.is_object()) << packed.Out;
    ASSERT_TRUE(b.is_object()) << loose.Out;
    for (const char* wall : {"wall_seconds", "speed", "frame_ms_median", "frame_ms_max"}) {
        a.erase(wall);
        b.erase(wall);
    }
    EXPECT_GT(a["kills"].get<int>(), 0);
    EXPECT_EQ(a.dump(), b.dump());
}

TEST(GameRun, TheTextSummaryProgressAndProfile) {
    const ProgramRun run = RunProgram({"--max-seconds", "21", "--dt", "0.04", "--profile"});
    ASSERT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_NE(run.Out.find("outcome: timeout\n"), std::string::npos) << run.Out;
    // 21 s divided by 0.04 s gives 525 frames. The length also settles the progress lines checked
    // below: 10 s and 20 s are passed, 30 s is not.
    EXPECT_NE(run.Out.find("battle time: 21.00 s in 525 frames\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("profile: wall ms per battle frame by system group"), std::string::npos);
    EXPECT_NE(run.Out.find("BulletSystemGroup"), std::string::npos);
    EXPECT_NE(run.Out.find("fixed-step physics group"), std::string::npos);
    EXPECT_NE(run.Out.find("profile: the 10 costliest systems"), std::string::npos);
    EXPECT_NE(run.Err.find("[game] 10 s:"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("[game] 20 s:"), std::string::npos);
    EXPECT_EQ(run.Err.find("[game] 30 s:"), std::string::npos);
    EXPECT_NE(run.Err.find("LoadScene:Battle.scene"), std::string::npos);
}

TEST(GameRun, DeveloperSwitchesOpenThePreviewOrPlayTheMission) {
    // The preview waits for its developer: no battle in the second it is given.
    const ProgramRun view = RunProgram({"resource_view", "--json", "--max-seconds", "1",
                                        "-port:" + std::to_string(testing_support::ClosedLoopbackPort())});
    EXPECT_EQ(view.Status, kExitOk) << view.Err;
    EXPECT_NE(view.Err.find("LoadScene:ResourcePreview.scene"), std::string::npos) << view.Err;
    EXPECT_EQ(view.Err.find("LoadScene:Launcher.scene"), std::string::npos) << view.Err;
    EXPECT_NE(view.LastLine().find("\"frames\":0"), std::string::npos) << view.Out;
    // The port switch stands before the debug word here, which shows that their order is free.
    // Unlike the preview, debug plays the mission: 1 s at 0.02 s is 50 frames.
    const ProgramRun port = RunProgram({"-port:7001", "debug", "--json", "--max-seconds", "1"});
    EXPECT_EQ(port.Status, kExitOk) << port.Err;
    EXPECT_NE(port.Err.find("-port:7001: the developer channel connects to its tool on this port"), std::string::npos) << port.Err;
    EXPECT_NE(port.LastLine().find("\"frames\":50"), std::string::npos) << port.Out;
}

// In-process runs share the process's statics; each puts back what it changed.
class GameRunInProcess : public ::testing::Test {
protected:
    // Besides the usual call after each test, the broken template test calls this between its
    // cases, so it has to work more than once in a test. A new static that a run changes should be
    // put back here, or later tests in the process will see it.
    void TearDown() override {
        app::XPlatform::isWindowsDebug = false;
        app::JSManager::_paused = true;
        app::BuiltinScripts::Clear();
        app::FightData::Clear();
        battle::UIDataTransfer::UIEvents.clear();
        app::TableDatabase::ClearCache();
        app::TableDatabase::ClearTextCache();
        platform::engine::AppFolders::SetContentRoot(ContentRoot_);
        app::XPath::ReloadRoots();
    }

    // The demo content without its scripts, with `bootstrap` as the bootstrap module when given.
    fs::path ContentWithout(const std::string& bootstrap = {}) {
        // Built anew on each call, so a test that runs several cases never finds the scripts or
        // edited files of the case before. It is a copy, so tests may change it without touching
        // the real demo content.
        const fs::path dir = ScratchDir() / "content";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const char* part : {"Tables", "Templates", "AutoMaterial"})
            fs::copy(fs::path(GAME_CONTENT_DIR) / part, dir / part, fs::copy_options::recursive);
        if (!bootstrap.empty()) {
            const fs::path scripts = dir / "TsProject/output/scripts";
            fs::create_directories(scripts);
            std::ofstream(scripts / "bootstrap.mjs") << bootstrap;
            // The demo modules are copied next to the bootstrap because several of the bootstraps
            // import ./demo/battle.mjs, which is resolved relative to their own file.
            fs::copy(fs::path(GAME_CONTENT_DIR) / "TsProject/output/scripts/demo", scripts / "demo",
                     fs::copy_options::recursive);
        }
        return dir;
    }

    int Run(const GameOptions& options, std::string& out, std::string& err) {
        return test_support::RunInProcess(options, out, err);
    }

    // Initialised when the fixture is built, before the test body can point the process at another
    // folder; TearDown restores this value.
    std::string ContentRoot_ = platform::engine::AppFolders::ContentRoot();
};

// A template file that does not read is broken content, like a broken table: the run stops
// before the battle, naming the file.
TEST_F(GameRunInProcess, ABrokenTemplateFileExitsNamingIt) {
    const fs::path dir = ContentWithout();
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "Templates"))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    ASSERT_FALSE(files.empty());
    // A directory iterator gives files in no fixed order. Sorting makes files.back() the same file
    // on each machine, so a failure can be repeated.
    std::sort(files.begin(), files.end());
    const struct {
        const char* Text;
        const char* Fault;
    } cases[] = {
        {"{\"templates\": [", "not JSON"},
        {"{\"templates\": [{\"path\": \"X.prefab\", \"root\": {\"components\": 7}}]}", "template \"X.prefab\""},
    };
    // Kept so that the file can be put back after the last case; the lambda runs at once and
    // closes the stream before the file is overwritten.
    const std::string original = [&] {
        std::ifstream in(files.back(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        std::ofstream(files.back(), std::ios::binary | std::ios::trunc) << c.Text;
        LogCapture log;
        GameOptions options;
        // Loose templates, as "--content DIR" reads them: the Editor platform.
        options.Content.ContentDir = dir.string();
        options.Content.LooseAssets = true;
        options.Platform = app::EPlatform::Editor;
        std::string out, err;
        // The two faults are found at different depths: the first text is not JSON at all, the
        // second is valid JSON whose components value is a number. Both must end in the same
        // status and name the file, but the second must also name the template.
        EXPECT_EQ(Run(options, out, err), kExitBadContent);
        EXPECT_NE(err.find("broken template file: Template description "), std::string::npos) << err;
        EXPECT_NE(err.find("Templates/" + files.back().filename().string() + ": "), std::string::npos) << err;
        EXPECT_NE(err.find(c.Fault), std::string::npos) << err;
        EXPECT_TRUE(out.empty());
        // Run by hand so that the next case starts with cleared caches and the original content
        // root, as the first one did.
        TearDown();
    }
    std::ofstream(files.back(), std::ios::binary | std::ios::trunc) << original;
}

TEST_F(GameRunInProcess, WithoutABootstrapModuleTheRunEndsAfterTenSeconds) {
    LogCapture log;
    GameOptions options;
    options.Content.ContentDir = ContentWithout().string();
    // The content folder has no scripts, and this also rules out the built-in ones, so there is
    // nothing that could start a battle.
    options.BuiltinScripts = false;
    std::string out, err;
    EXPECT_EQ(Run(options, out, err), kExitBadContent);
    EXPECT_NE(err.find("no script started a battle within 10 s of frame time"), std::string::npos) << err;
    EXPECT_TRUE(out.empty());
    bool hostSaidSo = false;
    // The message returned by the run tells only that no battle began. The reason, the module that
    // could not be found, must be in the log at Error level or above.
    for (const auto& entry : log.Entries())
        hostSaidSo |= entry.Level >= LogLevel::Error && entry.Text.find("bootstrap.mjs") != std::string::npos;
    EXPECT_TRUE(hostSaidSo);
}

TEST_F(GameRunInProcess, FinishFromAScriptEndsTheRunAtTheEndOfThatFrame) {
    LogCapture log;
    // The script calls Finish three times in its 30th update. An unknown word is ignored with a
    // warning, the first valid one decides, and the later "dead" changes nothing, so the outcome
    // is "win".
    GameOptions options;
    options.Json = true;
    options.Content.ContentDir = ContentWithout(R"(
export default function main(host) {
  XResource.LoadScene("Battle.scene", 0);
  let frames = 0;
  host.JsOnUpdate = () => {
    frames += 1;
    if (frames === 30) {
      Dbg.Log("in fight " + UIDataTransfer.InFight);
      GameRunner.Finish("draw");
      GameRunner.Finish("win");
      GameRunner.Finish("dead");
    }
  };
})")
                                     .string();
    options.BuiltinScripts = false;
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    const auto summary = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out;
    EXPECT_EQ(summary["outcome"], "win");
    // The scene opens in the frame after the load was asked for (the scripts' first).
    EXPECT_EQ(summary["frames"], 29);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "GameRunner.Finish: \"draw\" is not an outcome (win or dead); ignored"));
    // The battle scene marks the fight while it is open.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "in fight true"));
    // The script saw the flag set during the battle, so finding it false here shows that the end
    // of the run cleared it.
    EXPECT_FALSE(battle::UIDataTransfer::InFight);
}

// The demo battle's rules, with the battle's events sent by a script the way the battle sends them.
TEST_F(GameRunInProcess, AContentServerThatIsDownLeavesTheRunAsItWas) {
    LogCapture log;
    GameOptions options;
    options.Json = true;
    const fs::path content = ContentWithout(R"(
export default function main(host) {
  XResource.LoadScene("Battle.scene", 0);
  let frames = 0;
  host.JsOnUpdate = () => {
    frames += 1;
    if (frames === 30) GameRunner.Finish("win");
  };
})");
    // A loopback port without a listener stands for the server that is down: the connection fails
    // on this machine, with no outside network involved.
    const int port = ::testing_support::ClosedLoopbackPort();
    const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/v";
    fs::create_directories(content / "JsonCfg");
    // Both entry addresses point at the closed port, so whichever one the run picks will fail. The
    // channel written here comes back as channel=main in the address that the expected warning
    // quotes.
    std::ofstream(content / "JsonCfg/webInit.json")
        << R"({"entry_url":")" << address << R"(","entry_urld":")" << address << R"(","channel":"main"})";
    options.Content.ContentDir = content.string();
    options.BuiltinScripts = false;
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    const auto summary = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out;
    EXPECT_EQ(summary["outcome"], "win");
    // The failed request must be only a warning; the exit status and the outcome above are those
    // of an undisturbed run.
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "Not found " + address + "?ver=&channel=main&time=0&build_no=&platform=Standalone, Just skip upgrade"));
}

TEST_F(GameRunInProcess, TheDemoScriptsLevelUpReviveOnceAndDecideTheOutcome) {
    struct Case {
        const char* Events;  // script statements, sent in the scripts' fifth frame
        const char* Outcome;
        int64_t Kills;
    };
    // Both cases start with 7 experience and a first death, which is answered by a revival. In the
    // first, two boss deaths then bring the win; in the second, another death ends the run,
    // because the one revival is spent.
    const Case cases[] = {
        // Bosses that died no kill of the hero's still count.
        {"UIDataTransfer.UpdateExp(7); UIDataTransfer.Dead(); UIDataTransfer.KillMonster(3, 0); "
         "UIDataTransfer.OnBossDead(301); UIDataTransfer.OnBossDead(302);",
         "win", 3},
        {"UIDataTransfer.UpdateExp(7); UIDataTransfer.Dead(); UIDataTransfer.KillMonster(2, 0); UIDataTransfer.Dead();",
         "dead", 2},
    };
    using battle::UIEventToCSharp;
    for (const Case& c : cases) {
        // The command list is static and the loop reads it after each run, so commands left by the
        // first case would spoil the count of the second.
        battle::UIDataTransfer::UIEvents.clear();
        GameOptions options;
        options.Json = true;
        options.BuiltinScripts = false;
        // The statements of the case are spliced into the fifth update, so they arrive through the
        // same script objects as real events, after startDemoBattle has set up its handlers.
        options.Content.ContentDir = ContentWithout(std::string(R"(
import { startDemoBattle } from "./demo/battle.mjs";
export default function main(host) {
  startDemoBattle(host);
  let frames = 0;
  host.JsOnUpdate = () => {
    frames += 1;
    if (frames === 5) {)") + c.Events + R"(}
  };
})")
                                         .string();
        std::string out, err;
        ASSERT_EQ(Run(options, out, err), kExitOk) << err;
        const auto summary = nlohmann::json::parse(out, nullptr, false);
        ASSERT_TRUE(summary.is_object()) << out;
        EXPECT_EQ(summary["outcome"], c.Outcome);
        EXPECT_EQ(summary["kills"], c.Kills);
        EXPECT_EQ(summary["exp"], 7);
        // Level 2 needs 5 experience; the next needs 10. The first skill-select row the hero does not
        // start with is learned.
        const auto& commands = battle::UIDataTransfer::UIEvents;
        // The same three commands are expected in both cases: the level, the skill learned with
        // it, and one revival. 7 experience covers the 5 that level 2 needs but not the further
        // 10, so there is only one level-up, and the second death in the "dead" case sends no
        // second Revive.
        ASSERT_EQ(commands.size(), 3u) << c.Outcome;
        EXPECT_EQ(commands[0].Command, UIEventToCSharp::UpgradeLevel);
        EXPECT_EQ(commands[0].Param1, 2);
        EXPECT_EQ(commands[0].Param2, 10);
        EXPECT_EQ(commands[1].Command, UIEventToCSharp::AddSkill);
        EXPECT_EQ(commands[1].Param1, 1002);
        EXPECT_EQ(commands[1].Param2, 0);
        EXPECT_EQ(commands[2].Command, UIEventToCSharp::Revive);
    }
}

// Writes the text exactly as given, so line breaks are the caller's business: the mission row
// below brings one in front, the pool row one at its end. Getting this wrong would join two table
// rows into one.
void Append(const fs::path& table, const std::string& text) {
    std::ofstream(table, std::ios::binary | std::ios::app) << text;
}

// The demo content with a short fixture mission (9100: a stream of slimes, then one boss at 40 s)
// and a bootstrap that runs the demo scripts, noting the first event of each kind they hear and
// then running `after` (script statements).
class ShortMission : public GameRunInProcess {
protected:
    GameOptions Options(const std::string& after = {}) {
        GameOptions options;
        options.Json = true;
        options.BuiltinScripts = false;
        options.MissionId = 9100;
        const fs::path content = ContentWithout(R"(
import { startDemoBattle } from "./demo/battle.mjs";
export default function main(host) {
  const noted = new Map();
  startDemoBattle({
    set JsOnUpdate(f) { host.JsOnUpdate = f; },
    set JSDoEvent(f) {
      host.JSDoEvent = (name, param) => {
        if (["onAddExp", "OnBossBorn", "OnBossDead", "onDead"].includes(name)) {
          const n = (noted.get(name) || 0) + 1;
          noted.set(name, n);
          if (n === 1 || name === "onDead") Dbg.Log("[seen] " + name);
        }
        f(name, param);
      };
    },
  });
)" + after + "\n}");
        // The row names Timeline_9100 as its timeline, so the fixture copied below must keep that
        // file name, and the pool row must carry the same mission number.
        Append(content / "Tables/Mission.tab",
               "\r\n9100\t\"Fixture Meadow\"\tUI/Mission/Meadow\tA short stream and one boss.\tTRUE\tSpawn_1\t"
               "Timeline_9100\t3\t0\t20\tMap_1\t60\t5,6\t[[12,12],[-12,-12]]\t6");
        Append(content / "Tables/MonsterSpawn/Pool.tab",
               "9100\t[101,102,742]\t[201]\t[501]\t[301]\t[741]\t[]\t[]\t[]\t[]\t[]\r\n");
        fs::copy_file(fs::path(GAME_FIXTURES_DIR) / "game/Timeline_9100.tab",
                      content / "Tables/MonsterSpawn/Timeline_9100.tab");
        options.Content.ContentDir = content.string();
        return options;
    }

    // What the scripts noted and decided, in order.
    static std::vector<std::string> Seen(const LogCapture& log) {
        std::vector<std::string> seen;
        for (const auto& entry : log.Entries()) {
            const std::string& t = entry.Text;
            // rfind with position 0 is a test for a prefix. The level line is matched that way
            // because it goes on with the skill that was learned.
            if (t.rfind("[seen] ", 0) == 0 || t == "[demo] win" || t == "[demo] dead" || t.rfind("[demo] level 2", 0) == 0)
                seen.push_back(t);
        }
        return seen;
    }
};

TEST_F(ShortMission, PlaysToAWinInTheOrderTheScriptsSeeIt) {
    LogCapture log;
    GameOptions options = Options();

    // The weapon skill the hero starts with, and the first choice of the skill-select table.
    constexpr int32_t kChosenSkill = 1002;
    constexpr int32_t kChosenBullet = 1002;
    // Frames are counted from 1 and -1 means not seen yet, so the checks at the end can tell a
    // first sighting from none.
    int64_t frames = 0;
    int64_t skillFrame = -1;
    int64_t bulletFrame = -1;
    options.AfterBattleFrame = [&](platform::ecs::World& world) {
        ++frames;
        // Once the skill has been seen the query is skipped, so skillFrame keeps the first frame
        // and later frames cost nothing. The bullet below works the same way.
        if (skillFrame < 0)
            world.Query<const battle::SkillProperties>().ForEach([&](const battle::SkillProperties& skill) {
                if (skill.Id == kChosenSkill) skillFrame = frames;
            });
        if (bulletFrame < 0)
            world.Query<const battle::BulletProperties>().ForEach([&](const battle::BulletProperties& bullet) {
                if (bullet.BulletId == kChosenBullet) bulletFrame = frames;
            });
    };
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    const auto summary = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out;
    EXPECT_EQ(summary["outcome"], "win");
    EXPECT_EQ(summary["bosses_killed"], 1);
    EXPECT_EQ(summary["bosses_total"], 1);
    // No time limit is set in the options, so this bound is what catches a boss that takes far too
    // long to beat.
    EXPECT_LT(summary["battle_seconds"].get<double>(), 100.0);
    EXPECT_GE(summary["level"].get<int>(), 2);

    // The whole list is compared, so an extra event, a missing one or a change of order fails. No
    // "[seen] onDead" may appear: the hero wins without dying.
    EXPECT_EQ(Seen(log), (std::vector<std::string>{"[seen] onAddExp", "[demo] level 2, skill 1002", "[seen] OnBossBorn",
                                              "[seen] OnBossDead", "[demo] win"}));
    // Learned after the level-up, then shooting.
    EXPECT_GT(skillFrame, 0);
    EXPECT_GT(bulletFrame, skillFrame);
}

// A frail hero dies, the scripts revive it once, it fights on and dies again: "dead".
TEST_F(ShortMission, AFrailHeroIsRevivedOnceThenTheRunEndsDead) {
    LogCapture log;
    // The statement runs at the end of the bootstrap's main, after the demo scripts are set up.
    // With only 8 health the hero is sure to be struck down early, and TearDown clears FightData
    // so that the next test does not inherit him.
    GameOptions options = Options("  FightData.PlayerProps = { Atk: 40, Hp: 8, CritDamage: 1 };");
    int64_t frames = 0;
    int64_t revivedAt = -1;
    bool wasDead = false;
    options.AfterBattleFrame = [&](platform::ecs::World& world) {
        ++frames;
        auto heroes = world.Query<const battle::LocalPlayerTag>();
        // Narrows the query to a local player that also carries the dead tag, so a count above
        // zero means that the hero is dead in this frame.
        heroes.WithAll<battle::InDeadTag>();
        const bool dead = heroes.Count() > 0;
        // A revival is the change from dead in the last frame to alive in this one, and only the
        // first is kept. It must be read before wasDead is overwritten on the next line.
        if (wasDead && !dead && revivedAt < 0) revivedAt = frames;
        wasDead = dead;
    };
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    const auto summary = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out;
    EXPECT_EQ(summary["outcome"], "dead");
    const std::vector<std::string> seen = Seen(log);
    // The sizes are unsigned, so with fewer than three entries size() - 3 would wrap to a huge
    // index; ASSERT stops the test before that.
    ASSERT_GE(seen.size(), 3u);
    // Only the tail is checked, since how many events come before the first death depends on the
    // battle. Two deaths directly followed by the end show that the first did not finish the run.
    EXPECT_EQ(seen[seen.size() - 3], "[seen] onDead");
    EXPECT_EQ(seen[seen.size() - 2], "[seen] onDead");
    EXPECT_EQ(seen.back(), "[demo] dead");
    // Alive again between the two deaths.
    EXPECT_GT(revivedAt, 0);
    EXPECT_LT(revivedAt, summary["frames"].get<int64_t>());
}

// Missions 2 and 3 of the demo content. The training yard (2) plays from its spawn table: a
// patrolling stream, a stream of waves, a breathing ring, growing groups that charge and die,
// sweepers and screen crossers.
class SmallMission : public GameRunInProcess {};

// Nothing can be learned from a single frame, so the callback keeps running maxima: the most
// monsters of each row alive together, the farthest any of a row strayed from its birth place, and
// the most spawn records at once. The checks after the run read those.
TEST_F(SmallMission, TheTrainingYardPlaysItsSpawnTableWithEveryNewMoveMode) {
    LogCapture log;
    GameOptions options;
    options.Json = true;
    options.MissionId = 2;
    options.MaxSeconds = 60;
    options.Content.ContentDir = ContentWithout().string();
    // The copied content has no script folder, so the built-in scripts have to start this battle.
    options.BuiltinScripts = true;
    std::map<int32_t, int> seen;      // monster row: most alive at once
    std::map<int32_t, float> walked;  // monster row: farthest any went from where it was born
    int32_t records = 0;
    options.AfterBattleFrame = [&](platform::ecs::World& world) {
        // Starts empty in each frame, because it counts the monsters alive now; the loop after the
        // query carries its peaks over into seen.
        std::map<int32_t, int> alive;
        world.Query<const battle::MonsterProperties, const platform::ecs::EntityTransform>().ForEach(
            [&](const battle::MonsterProperties& m, const platform::ecs::EntityTransform& t) {
                alive[m.Id] += 1;
                const float d = std::hypot(t.Position.x - m.BornPos.x, t.Position.y - m.BornPos.y);
                walked[m.Id] = std::max(walked[m.Id], d);
            });
        for (const auto& [id, n] : alive) seen[id] = std::max(seen[id], n);
        records = std::max(records, world.Query<const battle::SpawnMonsterProperties>().Count());
    };
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    const auto summary = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out;
    // No boss ends a spawn-table mission: the hero holds out to the limit.
    EXPECT_EQ(summary["outcome"], "timeout");
    EXPECT_EQ(summary["bosses_total"], 0);
    EXPECT_GT(summary["kills"].get<int>(), 10) << out;
    EXPECT_GE(records, 6);
    for (const int32_t row : {101, 820, 821, 822, 823, 824}) {
        SCOPED_TRACE(row);
        // Indexing a map adds a zero for a row that never appeared, so a missing monster shows up
        // as a failed check and not as a crash.
        EXPECT_GE(seen[row], 1);
        EXPECT_GT(walked[row], 1.0f);
    }
    for (const auto& entry : log.Entries()) EXPECT_NE(entry.Level, LogLevel::Exception) << entry.Text;
}


// The thinning field (3) is a timeline mission of short-lived wisps: as they fade the field thins
// below its plan and the top-up adds single wisps, then the boss ends it.
TEST_F(SmallMission, TheThinningFieldIsToppedUpAndWon) {
    LogCapture log;
    GameOptions options;
    options.Json = true;
    options.MissionId = 3;
    options.Content.ContentDir = ContentWithout().string();
    std::set<int32_t> topUps;
    int topUpMonsters = 0;
    options.AfterBattleFrame = [&](platform::ecs::World& world) {
        world.Query<const battle::SpawnMonsterProperties>().ForEach([&](const battle::SpawnMonsterProperties& r) {
            // Spawn records above 10000000 are the ones added by the top-up, numbered upwards from
            // 10000001. The set keeps each id once, although a record is met again in each frame
            // it lives.
            if (r.Id > 10000000) topUps.insert(r.Id);
        });
        world.Query<const battle::MonsterProperties>().ForEach([&](const battle::MonsterProperties& m) {
            // Adds a monster again for each frame it is alive, so ten frames of one wisp count
            // ten. Only a result above zero has a meaning: the extra records did bring monsters
            // onto the field.
            if (m.SpawnPointId > 10000000) ++topUpMonsters;
        });
    };
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    const auto summary = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out;
    EXPECT_EQ(summary["outcome"], "win");
    EXPECT_EQ(summary["bosses_killed"], 1);
    EXPECT_GE(topUps.size(), 3u);
    EXPECT_EQ(*topUps.begin(), 10000001);
    EXPECT_GT(topUpMonsters, 0);
    int lines = 0;
    // Matches the beginning of the top-up's log line, so this text and the one that is logged must
    // stay the same, byte for byte.
    for (const auto& entry : log.Entries()) lines += entry.Text.rfind("动态补足小怪:", 0) == 0 ? 1 : 0;
    EXPECT_GE(lines, 1);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// A developer tool on this machine drives the channel while the mission plays on.
TEST_F(GameRunInProcess, TheDeveloperChannelTakesCommandsWhileTheMissionPlays) {
    LogCapture log;
    platform::net::TcpListener tool;
    std::string error;
    // Port 0 lets the system pick a free port. Listening must succeed before the options are
    // filled, because tool.Port() below passes the chosen number on to the run.
    ASSERT_TRUE(tool.Listen(platform::net::Ipv4Address::Loopback(), 0, error)) << error;
    // Lives outside the callback so that the connection stays open until the run is over, not just
    // for the frame that accepted it.
    std::optional<platform::net::TcpSocket> peer;
    int frames = 0;
    const std::string shown = "cannot show Entities/x.prefab: the resource preview is not built yet";
    GameOptions options;
    options.Json = true;
    options.MaxSeconds = 1;
    options.DeveloperPort = tool.Port();
    options.BuiltinScripts = false;
    options.Content.ContentDir = ContentWithout(R"(
import { startDemoBattle } from "./demo/battle.mjs";
export default function main(host) { startDemoBattle(host); })")
                                     .string();
    // The test plays the developer's tool from inside the battle: the first frame waits up to five
    // seconds for the run to connect and sends one command. Later frames sleep briefly until the
    // reply shows in the log, which uses up wall time but no battle time.
    options.AfterBattleFrame = [&](platform::ecs::World&) {
        if (++frames == 1) {
            peer = tool.Accept(std::chrono::seconds(5));
            if (peer) {
                EXPECT_TRUE(peer->SendAll(std::string_view("loadobj#/Entities/x.prefab"), error)) << error;
            }
        } else if (peer && !log.Contains(platform::engine::LogLevel::Error, shown)) {
            // Gives the receive thread time; the battle itself does not wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    std::string out, err;
    ASSERT_EQ(Run(options, out, err), kExitOk) << err;
    // If the run never connected, nothing was sent, and this says so before the log checks fail
    // for a less obvious reason.
    ASSERT_TRUE(peer.has_value());
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info, "load obj exec:/Entities/x.prefab"));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, shown));
    // 1 s at 0.02 s is 50 frames, so neither the command nor the waiting cost the battle a frame.
    EXPECT_NE(out.find("\"frames\":50"), std::string::npos) << out;
}

// The worker pool decides only how fast a battle runs: the stress mission filling its field gives
// the same entities in the same places after every one of its frames, whatever the number of threads.
class Workers : public GameRunInProcess {};

// A hash of the world's byte image: every table in creation order, and in each row the entity, the
// enabled bits and the bytes of every plain component and buffer (padding zeroed). Tables and rows
// are ordered by the sequence of structural changes alone, so equal battles give equal hashes.
uint64_t WorldImageHash(platform::ecs::World& world) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        // The multiplication wraps at 64 bits, which is well defined for unsigned numbers and part
        // of how the hash works.
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    // Padding is cleared in this copy, never in the live component, so taking the hash does not
    // change the world. The alignment lets ClearPadding treat the bytes as an object.
    alignas(16) std::byte scratch[4096];
    auto mixObject = [&](const platform::ecs::ComponentTypeInfo& info, const void* p, size_t size) {
        // Types that offer no ClearPadding, and objects larger than 4096 bytes, are hashed in
        // place just as they lie in memory.
        if (!info.ClearPadding || size > sizeof scratch) return mix(p, size);
        std::memcpy(scratch, p, size);
        info.ClearPadding(scratch);
        mix(scratch, size);
    };
    for (uint32_t t = 0; t < world.ArchetypeCount(); ++t) {
        const platform::ecs::Archetype& a = world.ArchetypeAt(t);
        for (uint32_t c = 0; c < a.ColumnCount(); ++c) {
            const platform::ecs::Column& col = a.ColumnAt(static_cast<int32_t>(c));
            const platform::ecs::ComponentTypeInfo& info = *col.Info;
            // The name goes in, not the address or an index of the type, so the value depends on
            // what a column holds.
            mix(info.Name.data(), info.Name.size());
            for (uint32_t r = 0; r < a.Count(); ++r) {
                mix(&a.Entities()[r], sizeof(platform::ecs::Entity));
                // A type that cannot be switched off counts as enabled; its column is not asked
                // for a bit.
                const bool enabled = !info.Enableable || col.IsEnabled(r);
                mix(&enabled, sizeof enabled);
                if (info.IsBuffer) {
                    if (!info.BufferLength) continue;
                    const size_t n = info.BufferLength(col.At(r));
                    // The length goes in before the items. Otherwise two rows holding [1] and [2,
                    // 3] would feed the same item bytes as [1, 2] and [3].
                    mix(&n, sizeof n);
                    const auto* items = static_cast<const std::byte*>(info.BufferData(col.At(r)));
                    for (size_t i = 0; i < n; ++i) mixObject(info, items + i * info.ElementSize, info.ElementSize);
                } else if (col.Size && info.TriviallyCopyable) {
                    // Tags without data and types that cannot be copied as bytes do not get here;
                    // the entity and its enabled bit still count for them. The raw bytes of the
                    // latter could hold pointers, which differ between equal runs.
                    mixObject(info, col.At(r), col.Size);
                }
            }
        }
    }
    return h;
}

// The same battle for every number of threads, checked on the whole world after every frame. One
// process plays it three times, so this also holds a run to leaving nothing behind that the next
// run in the process would see.
TEST_F(Workers, EveryNumberOfThreadsPlaysTheSameWorldFrameByFrame) {
    constexpr int kFrames = 300;
    // Plays the stress mission once with the given number of threads and returns one hash for each
    // battle frame. It uses EXPECT inside because ASSERT returns without a value, which a lambda
    // that returns hashes does not allow.
    auto play = [&](int32_t threads, std::string& summary) {
        GameOptions options;
        options.Json = true;
        options.Quiet = true;
        options.MissionId = 9001;
        options.HeroId = 9001;
        options.Workers = threads;
        // 300 frames of the default 0.02 s are 6 s. Deriving the limit from FrameStep keeps the
        // frame count if that default changes.
        options.MaxSeconds = kFrames * options.FrameStep;
        std::vector<uint64_t> hashes;
        options.AfterBattleFrame = [&](platform::ecs::World& world) { hashes.push_back(WorldImageHash(world)); };
        std::string err;
        EXPECT_EQ(Run(options, summary, err), kExitOk) << err;
        return hashes;
    };
    std::string serialSummary;
    // The run with one thread is the reference against which the others are measured.
    const std::vector<uint64_t> serial = play(1, serialSummary);
    ASSERT_GE(serial.size(), static_cast<size_t>(kFrames));
    const auto parsed = nlohmann::json::parse(serialSummary, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << serialSummary;
    // Rows enough that every loop of the bullets and monsters has batches to share out.
    EXPECT_GT(parsed["max_bullets"].get<int>(), 1000) << serialSummary;
    EXPECT_GT(parsed["max_monsters"].get<int>(), 500) << serialSummary;
    // More than one thread in both, with 3 as a number that does not divide batches evenly into
    // halves as 8 does.
    for (int32_t threads : {3, 8}) {
        std::string summary;
        const std::vector<uint64_t> hashes = play(threads, summary);
        // Has to hold before the loop below, which uses the index of one list for both.
        ASSERT_EQ(hashes.size(), serial.size()) << threads << " threads";
        for (size_t f = 0; f < serial.size(); ++f)
            ASSERT_EQ(hashes[f], serial[f]) << threads << " threads: the worlds part at battle frame " << f + 1;
        const auto a = nlohmann::json::parse(summary, nullptr, false);
        ASSERT_TRUE(a.is_object()) << summary;
        // Only values that follow from the battle itself are compared; the wall-clock fields are
        // meant to change with the number of threads.
        for (const char* key : {"outcome", "frames", "kills", "exp", "gold", "max_monsters", "max_bullets", "level"})
            EXPECT_EQ(a[key], parsed[key]) << threads << " threads: " << key;
    }
}

}  // namespace
}  // namespace game
