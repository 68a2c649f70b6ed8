// The program on screen: screenshots of headless runs, the window run's summary, and a window
// with no display to open on.
#include "GameDisplay.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "RunSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct ProgramResult {
    int Status = -1;
    std::string Out, Err;
};

// Single quotes switch off shell expansion, so only a quote inside the word needs care: it's is
// written as 'it'\''s', which closes the string, adds an escaped quote and opens it again.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Named after the running test, so tests do not share files. Call it only from inside a test,
// because current_test_info is null elsewhere.
fs::path Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(::testing::TempDir()) / (std::string("game_display_") + info->name());
    fs::create_directories(dir);
    return dir;
}

// env: "NAME=value" words put before the program (an empty value unsets nothing; "-u NAME" unsets).
ProgramResult Program(const std::vector<std::string>& args, const std::string& env = {}) {
    // Several runs inside one test need separate output files. The increment happens in the first
    // declarator below and the second reads the same number, so out1 belongs with err1.
    static int counter = 0;
    const fs::path dir = Scratch();
    const fs::path out = dir / ("out" + std::to_string(++counter)), err = dir / ("err" + std::to_string(counter));
    std::string command = "env " + env + " " + Quote(GAME_BINARY);
    for (const std::string& a : args) command += " " + Quote(a);
    command += " >" + Quote(out.string()) + " 2>" + Quote(err.string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    // -1 stands for a shell that did not exit normally, which no real exit status can equal. The
    // files are read only now, after system has waited for the command.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
}

// Takes the last line of standard output as the summary, so text printed before it does no harm.
// With exceptions turned off, unreadable text gives a value that is not an object, and the
// caller's assertion can then show the raw output.
nlohmann::ordered_json Summary(const ProgramResult& run) {
    std::string text = run.Out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t nl = text.rfind('\n');
    auto j = nlohmann::ordered_json::parse(nl == std::string::npos ? text : text.substr(nl + 1), nullptr, false);
    // These four depend on the speed of the machine and would differ between two equal battles.
    for (const char* wall : {"wall_seconds", "speed", "frame_ms_median", "frame_ms_max"})
        if (j.is_object()) j.erase(wall);
    return j;
}

using test_support::Picture;

// The demo's art colours: the hero's robe, the slimes' bodies, the meadow's ground.
void ExpectTheBattleIsVisible(const Picture& pic, const std::string& what) {
    // The regions below are written for this size: the hero's square, 280 to 360 by 140 to 220, is
    // centred on (320, 180). A failed ASSERT returns from this helper only, not from the test that
    // called it.
    ASSERT_EQ(pic.W, 640) << what;
    ASSERT_EQ(pic.H, 360) << what;
    // The camera follows the hero: his robe is near the middle.
    EXPECT_GT(pic.Count(280, 140, 360, 220, 40, 90, 200), 20) << what;
    // Monsters (slime green, bat purple) somewhere on the field.
    EXPECT_GT(pic.Count(0, 0, 640, 360, 90, 200, 80) + pic.Count(0, 0, 640, 360, 130, 60, 160), 30) << what;
    // The meadow tiles cover most of the frame, and their edges show the chunk grid.
    EXPECT_GT(pic.Count(0, 0, 640, 360, 86, 150, 70, 20) + pic.Count(0, 0, 640, 360, 70, 125, 60, 20), 640 * 360 / 3)
        << what;
    EXPECT_GT(pic.Count(0, 0, 640, 360, 30, 60, 30, 6), 200) << what;
}

TEST(GameDisplay, AHeadlessScreenshotShowsTheHeroMonstersAndTheMap) {
    const fs::path shot = Scratch() / "shot.png";
    const ProgramResult run = Program({"--quiet", "--max-seconds", "31", "--size", "640x360", "--screenshot", shot.string(),
                             "--screenshot-at", "30"});
    ASSERT_EQ(run.Status, kExitOk) << run.Err;
    ExpectTheBattleIsVisible(Picture(shot), "batched");
}

TEST(GameDisplay, TheNotBatchedModeIsDrawnToo) {
    const fs::path shot = Scratch() / "views.png";
    const ProgramResult run = Program({"--quiet", "--not-batched", "--max-seconds", "31", "--size", "640x360", "--screenshot",
                             shot.string(), "--screenshot-at", "30"});
    ASSERT_EQ(run.Status, kExitOk) << run.Err;
    ExpectTheBattleIsVisible(Picture(shot), "not batched");
}

TEST(GameDisplay, SeveralTimesNameTheFilesByTheirSecond) {
    EXPECT_EQ(GameDisplay::ShotName("out/shot.png", 30, true), "out/shot-30.png");
    EXPECT_EQ(GameDisplay::ShotName("shot.png", 2.5, true), "shot-2.5.png");
    EXPECT_EQ(GameDisplay::ShotName("shot.png", 30, false), "shot.png");
    const fs::path dir = Scratch();
    // The times are given out of order, and 9 lies beyond the 3 second run. The two reachable
    // shots must still appear, while the third gives a message on standard error and leaves the
    // exit status at success.
    const ProgramResult run = Program({"--quiet", "--max-seconds", "3", "--size", "320x180", "--screenshot",
                             (dir / "s.png").string(), "--screenshot-at", "2", "--screenshot-at", "1",
                             "--screenshot-at", "9"});
    ASSERT_EQ(run.Status, kExitOk) << run.Err;
    EXPECT_TRUE(fs::is_regular_file(dir / "s-1.png"));
    EXPECT_TRUE(fs::is_regular_file(dir / "s-2.png"));
    EXPECT_FALSE(fs::exists(dir / "s-9.png"));
    EXPECT_NE(run.Err.find("no screenshot at 9 s"), std::string::npos) << run.Err;
}

// Both runs step 0.02 s, the headless one by default, so the same 6 seconds are cut into the same
// frames. The autopilot takes the place of a player in the window run.
TEST(GameDisplay, AWindowRunInFixedStepsGivesTheHeadlessSummary) {
    const std::vector<std::string> common = {"--json", "--quiet", "--max-seconds", "6"};
    std::vector<std::string> window = {"--window", "--dt", "0.02", "--autopilot", "--size", "320x180"};
    window.insert(window.end(), common.begin(), common.end());
    const ProgramResult headless = Program(common);
    const ProgramResult shown = Program(window, "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    ASSERT_EQ(headless.Status, kExitOk) << headless.Err;
    ASSERT_EQ(shown.Status, kExitOk) << shown.Err;
    const auto a = Summary(headless), b = Summary(shown);
    ASSERT_TRUE(a.is_object()) << headless.Out;
    EXPECT_EQ(a.dump(), b.dump());
    // Two battles in which nothing happened would also agree, so the comparison above counts only
    // if there were kills or monsters.
    EXPECT_GT(a["kills"].get<int>() + a["max_monsters"].get<int>(), 0);
}

TEST(GameDisplay, AWindowWithoutADisplayExitsTwoAndSuggestsHeadless) {
    // The variables are removed, not set empty, so a desktop session that runs the tests cannot
    // lend its display to the program.
    const ProgramResult run = Program({"--window", "--max-seconds", "1"}, "-u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY");
    EXPECT_EQ(run.Status, kExitBadArguments) << run.Err;
    EXPECT_NE(run.Err.find("no display"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("--headless"), std::string::npos) << run.Err;
}

}  // namespace
}  // namespace game
