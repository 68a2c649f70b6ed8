/*
 * Checks what the Dbg logging functions write to the log. Each test opens a LogCapture, makes its
 * calls and reads the texts back by level, so the order of calls within a level decides the index
 * compared. The cases cover placeholder filling, colour markup and exceptions, with most weight on
 * input that cannot be formatted and must come out unchanged. Dbg::IsDebugBuild is static, so the
 * test that switches it on also switches it off again.
 */
#include "app/Debug/Dbg.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using app::Dbg;
using platform::engine::LogCapture;
using platform::engine::LogLevel;

namespace {
// Pear has no name below but the underlying value 1, so the pair covers both ways of logging an
// enum: "Apple" by name and Pear as "1".
enum class Fruit { Apple, Pear };
std::string_view EnumName(Fruit f) { return f == Fruit::Apple ? "Apple" : ""; }
}  // namespace

// With no arguments the text is not treated as a format, so the JSON braces survive. An unclosed
// brace, or a placeholder without an argument, leaves the whole text raw: not even {0} is filled
// in.
TEST(Dbg, FormatsPlaceholdersAndKeepsBracesWithoutArguments) {
    LogCapture cap;
    Dbg::LogError("GetBulletConfig error, id:{0}", 42);
    Dbg::Log("{\"func\": 1}");
    Dbg::LogWarning("bad {0} {1", 1);
    Dbg::Log("too few {0} {1}", 1);
    auto errors = cap.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "GetBulletConfig error, id:42");
    auto infos = cap.Texts(LogLevel::Info);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], "{\"func\": 1}");
    EXPECT_EQ(infos[1], "too few {0} {1}");
    EXPECT_EQ(cap.Texts(LogLevel::Warning).at(0), "bad {0} {1");
}

TEST(Dbg, BoolsEnumsAndChineseText) {
    LogCapture cap;
    Dbg::Log("{0}/{1}", true, false);
    Dbg::Log("{0} {1}", Fruit::Apple, Fruit::Pear);
    Dbg::LogError("配置表不存在:{0}", "Skill");
    Dbg::Log(7);
    auto infos = cap.Texts(LogLevel::Info);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0], "True/False");
    EXPECT_EQ(infos[1], "Apple 1");
    EXPECT_EQ(infos[2], "7");
    EXPECT_EQ(cap.Texts(LogLevel::Error).at(0), "配置表不存在:Skill");
}

TEST(Dbg, ColourLines) {
    LogCapture cap;
    Dbg::LogColor("hit", {1, 0, 0, 0.2f});
    Dbg::LogColor("mix", {0.5f, 2.0f, -1.0f, 1});
    Dbg::IsDebugBuild = false;
    Dbg::LogColorDebug("hidden", {1, 1, 1, 1});
    // This copy is taken before the debug build is switched on, so a count of two proves that
    // "hidden" was dropped.
    auto infos = cap.Texts(LogLevel::Info);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], "<color=FF0000>hit</color>");
    EXPECT_EQ(infos[1], "<color=80FF00>mix</color>");
    Dbg::IsDebugBuild = true;
    Dbg::LogColorDebug("shown", {0, 0, 1, 1});
    Dbg::IsDebugBuild = false;
    EXPECT_EQ(cap.Texts(LogLevel::Info).back(), "<color=0000FF>shown</color>");
}

// Times 255, 0.999 is 254.7 and rounds to FF, while 0.0019 is 0.48 and 0.002 is 0.51, one on each
// side of the first step. NaN has to become 00.
TEST(Dbg, ColourDigitsRoundToNearest) {
    struct Case { float c; const char* hex; };
    const Case cases[] = {{0.999f, "FFFFFF"}, {0.2f, "333333"}, {0.0019f, "000000"}, {0.002f, "010101"},
                          {std::numeric_limits<float>::quiet_NaN(), "000000"}};
    for (const auto& k : cases) EXPECT_EQ(Dbg::ColorHex({k.c, k.c, k.c, 1}), k.hex) << k.c;
    LogCapture cap;
    Dbg::LogColor(12, {0, 1, 0, 1});
    EXPECT_EQ(cap.Texts(LogLevel::Info).at(0), "<color=00FF00>12</color>");
}

// A width of two billion or a huge precision would build an enormous string, and a nested {1}
// would let an argument choose the width. Ordinary specs still work: 12 in a width of 8 gets six
// leading spaces, and doubled braces shrink to single ones.
TEST(Dbg, OversizedOrDynamicSpecsAreLoggedRaw) {
    LogCapture cap;
    Dbg::Log("{0:2000000000}", 1);
    Dbg::Log("{0:.999999f}", 1.5);
    Dbg::Log("{0:{1}}", 1, 5);
    Dbg::Log("{0:>8}|{{0}}", 12);
    auto infos = cap.Texts(LogLevel::Info);
    ASSERT_EQ(infos.size(), 4u);
    EXPECT_EQ(infos[0], "{0:2000000000}");
    EXPECT_EQ(infos[1], "{0:.999999f}");
    EXPECT_EQ(infos[2], "{0:{1}}");
    EXPECT_EQ(infos[3], "      12|{0}");
}

TEST(Dbg, ExceptionsAreLoggedAsExceptions) {
    LogCapture cap;
    Dbg::LogException(std::runtime_error("boom"));
    EXPECT_EQ(cap.Texts(LogLevel::Exception).at(0), "boom");
}
