/*
 * Checks that logged ESide values appear by name, and a value without one as its number.
 */
#include "app/Utility/ESide.h"

#include <gtest/gtest.h>

#include "app/Debug/Dbg.h"

TEST(ESide, LogLinesNameTheMemberOrFallBackToTheNumber) {
    platform::engine::LogCapture cap;
    app::Dbg::Log("{0} {1} {2}", app::ESide::Down, app::ESide::Right, static_cast<app::ESide>(9));
    EXPECT_EQ(cap.Texts(platform::engine::LogLevel::Info).at(0), "Down Right 9");
}
