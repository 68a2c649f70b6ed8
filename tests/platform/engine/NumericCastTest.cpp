/*
 * Pins down SaturatingCast for both 32-bit integer types: fractions are cut toward zero, values
 * out of range stop at the nearest limit, and NaN gives 0.
 */
#include "platform/engine/NumericCast.h"

#include <gtest/gtest.h>

#include <limits>

using platform::engine::SaturatingCast;

TEST(SaturatingCast, Int32Table) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { double in; int32_t out; };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {inf, INT32_MAX}, {-inf, INT32_MIN},
        {2147483647.0, INT32_MAX}, {2147483648.0, INT32_MAX},
        {-2147483648.0, INT32_MIN}, {-2147483649.0, INT32_MIN},
        {-0.0, 0}, {1.9, 1}, {-1.9, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(SaturatingCast<int32_t>(c.in), c.out) << c.in;
    // The largest float below 2^31, which is 2^31 - 128. INT32_MAX itself has no exact float, so
    // this is the last value that passes unclamped.
    EXPECT_EQ(SaturatingCast<int32_t>(2147483520.0f), 2147483520);
    EXPECT_EQ(SaturatingCast<int32_t>(3e9f), INT32_MAX);
}

TEST(SaturatingCast, Uint32Table) {
    EXPECT_EQ(SaturatingCast<uint32_t>(-1.0f), 0u);
    // Cut toward zero before the lower limit matters.
    EXPECT_EQ(SaturatingCast<uint32_t>(-0.5f), 0u);
    EXPECT_EQ(SaturatingCast<uint32_t>(4294967295.0), UINT32_MAX);
    EXPECT_EQ(SaturatingCast<uint32_t>(5e9), UINT32_MAX);
    EXPECT_EQ(SaturatingCast<uint32_t>(std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(SaturatingCast<uint32_t>(123.99f), 123u);
}
