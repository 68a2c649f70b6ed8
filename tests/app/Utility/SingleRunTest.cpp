/*
 * Drives a SingleRun guard with a hand-held clock and checks both its answers and the log lines it
 * writes. The clock is a local variable that the guard reads through a lambda capturing it by
 * reference, so the test moves time by adding to it between checks. The texts are expected in
 * local time, which is why the moments are built from local calendar fields.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "app/Utility/SingleRun.h"
#include "platform/engine/EngineLog.h"

using app::SingleRun;

namespace {

// std::tm counts years from 1900 and months from 0, so 2026, 3 is stored as 126, 2.
SingleRun::TimePoint Local(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving applies; 0 would move summer
    // times by an hour.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST(SingleRunTest, ChecksPassOnceUntilResetOrTimeoutAndLogEachDecision) {
    platform::engine::LogCapture log;
    SingleRun::TimePoint now = Local(2026, 3, 4, 13, 5, 9);
    SingleRun guard([&] { return now; });
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info, "<SingleRun:2026 / 03 / 04 01: 05: 09>construct!"));

    EXPECT_TRUE(guard.Check(10));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info, "<SingleRun:2026 / 03 / 04 01: 05: 09>set!"));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info,
                             "<SingleRun:2026 / 03 / 04 01: 05: 09>check true! now:2026-03-04 13:05:09 "
                             "tm:2026-03-04 13:05:09 timeout:10 inRunning:True"));
    now += std::chrono::seconds(10);
    EXPECT_FALSE(guard.Check(10));  // exactly the timeout: not past it
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info,
                             "check false! now:2026-03-04 13:05:19 tm:2026-03-04 13:05:09 timeout:10 inRunning:True"));
    guard.Reset();
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Info, "reset!"));
    EXPECT_TRUE(guard.Check(10));
    // The check after the reset started a new run at 13:05:19, so 10.5 s later the limit of 10 is
    // passed. That pass starts yet another run, which is why the check right after it fails.
    now += std::chrono::milliseconds(10500);
    EXPECT_TRUE(guard.Check(10));  // 10.5 s since the last start
    EXPECT_FALSE(guard.Check(10));
}

// Hour 0 shows as 12 and 23 as 11, with no morning or afternoon mark; DateTimeText keeps the
// 24-hour form.
TEST(SingleRunTest, TheHourOfThePrefixIsTwelveHour) {
    EXPECT_EQ(SingleRun::PrefixTimeText(Local(2026, 12, 27, 0, 7, 1)), "2026 / 12 / 27 12: 07: 01");
    EXPECT_EQ(SingleRun::PrefixTimeText(Local(2026, 12, 27, 12, 0, 0)), "2026 / 12 / 27 12: 00: 00");
    EXPECT_EQ(SingleRun::PrefixTimeText(Local(2026, 1, 2, 23, 59, 58)), "2026 / 01 / 02 11: 59: 58");
    EXPECT_EQ(SingleRun::DateTimeText(Local(2026, 1, 2, 23, 59, 58)), "2026-01-02 23:59:58");
}

}  // namespace
