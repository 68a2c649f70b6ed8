/*
 * Checks that seeding repeats the random sequence and that ranges respect their ends. The
 * generator is reached through static functions and keeps its state between calls, so each test
 * seeds it first.
 */
#include "platform/engine/EngineRandom.h"

#include <gtest/gtest.h>

#include <vector>

using platform::engine::EngineRandom;

TEST(EngineRandom, ReseedingRepeatsTheSequence) {
    EngineRandom::Seed(EngineRandom::DefaultSeed);
    std::vector<float> floats;
    std::vector<int32_t> ints;
    // Floats and ints are drawn in turn, and the replay below keeps the same order so that each
    // draw is compared with its counterpart.
    for (int i = 0; i < 20; ++i) {
        floats.push_back(EngineRandom::Range(0.0f, 10.0f));
        ints.push_back(EngineRandom::Range(-5, 5));
    }
    EngineRandom::Seed(EngineRandom::DefaultSeed);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(EngineRandom::Range(0.0f, 10.0f), floats[static_cast<size_t>(i)]);
        EXPECT_EQ(EngineRandom::Range(-5, 5), ints[static_cast<size_t>(i)]);
    }
}

TEST(EngineRandom, RangesKeepTheirEnds) {
    EngineRandom::Seed(99);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 5000; ++i) {
        const float f = EngineRandom::Range(-1.5f, 2.5f);
        EXPECT_GE(f, -1.5f);
        EXPECT_LE(f, 2.5f);
        // Float ends may come in either order and both may be returned. Int ranges leave out the
        // upper end: Range(-2, 3) gives -2 to 2, which is why sawHigh waits for 2.
        const float swapped = EngineRandom::Range(3.0f, 1.0f);
        EXPECT_GE(swapped, 1.0f);
        EXPECT_LE(swapped, 3.0f);
        const int32_t n = EngineRandom::Range(-2, 3);
        EXPECT_GE(n, -2);
        EXPECT_LT(n, 3);
        sawLow = sawLow || n == -2;
        sawHigh = sawHigh || n == 2;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(EngineRandom::Range(4.0f, 4.0f), 4.0f);
    // An int range that is empty or runs backwards returns its first argument, so (7, 3) gives 7
    // and does not swap its ends as the float version does.
    EXPECT_EQ(EngineRandom::Range(7, 7), 7);
    EXPECT_EQ(EngineRandom::Range(7, 3), 7);
    // The width of this range is 2^32 - 1, which does not fit in an int32_t, so it has to be
    // computed without signed overflow.
    const int32_t wide = EngineRandom::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}
