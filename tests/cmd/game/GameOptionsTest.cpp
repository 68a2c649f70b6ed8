/*
 * Checks how command-line words become game options, by handing argument lists to the parser and
 * reading the returned action, the error text and the filled options. Malformed words must give
 * BadArguments with a message naming the option, while help and version give actions of their own.
 * The remaining tests pin the value each option sets, the defaults of an empty command line, and
 * how the developer words choose the content folder.
 */
#include "GameOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/AppFolders.h"

namespace game {
namespace {

// Adds the program name as argv[0], as main would receive it. The pointers are taken after the
// insert because they point into the strings of args, which must not move or change until the
// parser returns. There is no null entry after the last word, so the parser has to go by the
// count.
ParseResult Parse(std::vector<std::string> args, GameOptions& options) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseGameOptions(static_cast<int>(argv.size()), argv.data(), options);
}

struct BadCase {
    std::vector<std::string> Args;
    const char* ErrorPart;
};

TEST(GameOptions, MalformedOptionsAreBadArguments) {
    // The numeric cases cover the ways a number can go wrong: no digits, trailing characters as in
    // 1001x, a fraction, a value too large for 32 bits, and values outside the range such as 0 and
    // 257 workers. ErrorPart is searched for inside the message, so a case may give only its
    // beginning.
    const BadCase cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"fight"}, "unknown option fight"},
        {{"--mission"}, "--mission needs a value"},
        {{"--mission", "abc"}, "bad value for --mission: abc"},
        {{"--mission", "1001x"}, "bad value for --mission"},
        {{"--mission", "1.5"}, "bad value for --mission"},
        {{"--mission", "99999999999"}, "bad value for --mission"},
        {{"--hero", ""}, "bad value for --hero"},
        {{"--dt", "0"}, "bad value for --dt"},
        {{"--dt", "-0.02"}, "bad value for --dt"},
        {{"--dt", "nan"}, "bad value for --dt"},
        {{"--dt", "2"}, "bad value for --dt"},
        {{"--max-seconds", "inf"}, "bad value for --max-seconds"},
        {{"--max-seconds", "0"}, "bad value for --max-seconds"},
        {{"--platform", "Amiga"}, "bad value for --platform"},
        {{"-port:"}, "bad port"},
        {{"-port:abc"}, "bad port"},
        {{"-port:0"}, "bad port"},
        {{"-port:70000"}, "bad port"},
        {{"--archive"}, "--archive needs a value"},
        {{"--script-limits"}, "--script-limits needs a value"},
        {{"--script-limits", "5000,1000"}, "bad value for --script-limits: 5000,1000"},
        {{"--script-limits", "5000,0,512"}, "bad value for --script-limits"},
        {{"--script-limits", "5000,1000,512,1"}, "bad value for --script-limits"},
        {{"--workers"}, "--workers needs a value"},
        {{"--workers", "0"}, "bad value for --workers: 0"},
        {{"--workers", "-2"}, "bad value for --workers"},
        {{"--workers", "257"}, "bad value for --workers"},
        {{"--workers", "two"}, "bad value for --workers"},
    };
    for (const BadCase& c : cases) {
        // Fresh options for each case, so nothing an earlier case stored before failing can carry
        // over.
        GameOptions options;
        const ParseResult r = Parse(c.Args, options);
        EXPECT_EQ(r.Action, ParseAction::BadArguments) << c.Args[0];
        EXPECT_NE(r.Error.find(c.ErrorPart), std::string::npos) << r.Error;
    }
}

TEST(GameOptions, EveryOptionIsRead) {
    GameOptions options;
    const ParseResult r = Parse({"--headless", "--mission", "9001", "--hero", "-3", "--dt", "0.01", "--max-seconds",
                                 "12.5", "--json", "--quiet", "--profile", "-port:7001", "--platform", "Android",
                                 "--script-limits", "300,40,64", "--workers", "3"},
                                options);
    ASSERT_EQ(r.Action, ParseAction::Run) << r.Error;
    EXPECT_TRUE(options.Headless);
    EXPECT_EQ(options.MissionId, 9001);
    EXPECT_EQ(options.HeroId, -3);  // an integer: whether a row has it is the content's question
    EXPECT_DOUBLE_EQ(options.FrameStep, 0.01);
    EXPECT_DOUBLE_EQ(options.MaxSeconds, 12.5);
    EXPECT_TRUE(options.Json);
    EXPECT_TRUE(options.Quiet);
    EXPECT_TRUE(options.Profile);
    EXPECT_EQ(options.DeveloperPort, 7001);
    EXPECT_EQ(options.Platform, app::EPlatform::Android);
    // The three numbers of 300,40,64 fill four fields: 300 ms for loading, 40 ms for both a call
    // and a job, and 64 MiB of memory, which is 64 << 20 = 67108864 bytes.
    EXPECT_EQ(options.ScriptLimits.LoadBudgetMs, 300);
    EXPECT_EQ(options.ScriptLimits.CallBudgetMs, 40);
    EXPECT_EQ(options.ScriptLimits.JobBudgetMs, 40);
    EXPECT_EQ(options.ScriptLimits.MemoryBudgetBytes, size_t{64} << 20);
    EXPECT_EQ(options.Workers, 3);
    EXPECT_FALSE(options.Debug);
    EXPECT_TRUE(options.Content.ContentDir.empty());
}

TEST(GameOptions, DefaultsPlayTheContentsOwnMissionFromThePackedArchive) {
    GameOptions options;
    ASSERT_EQ(Parse({}, options).Action, ParseAction::Run);
    EXPECT_EQ(options.MissionId, 0);
    EXPECT_EQ(options.HeroId, 0);
    EXPECT_DOUBLE_EQ(options.FrameStep, 0.02);
    EXPECT_DOUBLE_EQ(options.MaxSeconds, 0);
    EXPECT_EQ(options.Workers, 0);  // one thread per core
    EXPECT_FALSE(options.Json || options.Quiet || options.Profile);
    EXPECT_TRUE(options.Content.ContentDir.empty());
    EXPECT_TRUE(options.Content.ArchiveFile.empty());
}

TEST(GameOptions, DebugAndResourceViewReadLooseContent) {
    for (const char* word : {"debug", "resource_view"}) {
        GameOptions options;
        ASSERT_EQ(Parse({word}, options).Action, ParseAction::Run);
        EXPECT_EQ(options.Content.ContentDir, platform::engine::AppFolders::ContentRoot()) << word;
    }
    GameOptions options;
    // An explicit folder wins over the one that debug would choose, and debug mode itself stays
    // on.
    ASSERT_EQ(Parse({"debug", "--content", "/tmp"}, options).Action, ParseAction::Run);
    EXPECT_EQ(options.Content.ContentDir, "/tmp");
    EXPECT_TRUE(options.Debug);
}

TEST(GameOptions, HelpAndVersionStopTheRun) {
    GameOptions options;
    // Help still wins when a valid option comes before it.
    EXPECT_EQ(Parse({"--mission", "1", "--help"}, options).Action, ParseAction::Help);
    EXPECT_EQ(Parse({"--version"}, options).Action, ParseAction::Version);
}

}  // namespace
}  // namespace game
