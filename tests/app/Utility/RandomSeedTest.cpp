/*
 * Checks the random generator against fixed numbers, so a change in seeding or stepping shows at
 * once. Value is the whole random state: each draw maps the current state to a result and then
 * moves it on.
 */
#include "app/Utility/RandomSeed.h"

#include <gtest/gtest.h>

using app::RandomSeed;

TEST(RandomSeed, SeedingFromIndexZeroAndFirstDraws) {
    RandomSeed r = RandomSeed::FromIndex(0);
    EXPECT_EQ(r.Value, 0x506FC838u);
    // Step returns the state from before the move, so the first draw equals the seed itself.
    EXPECT_EQ(r.Step(), 0x506FC838u);
    EXPECT_EQ(r.Step(), 0x847B0D0Cu);
    EXPECT_EQ(r.Step(), 0x5E8503C1u);
}

TEST(RandomSeed, TheOneIndexThatHashesToZeroGetsALiveState) {
    EXPECT_EQ(RandomSeed::StateFromIndex(0xFFFFFFFFu), RandomSeed::ZeroSeedState);
    RandomSeed r{RandomSeed::StateFromIndex(0xFFFFFFFFu), 0};
    r.Step();
    EXPECT_NE(r.Value, 0u);
}

TEST(RandomSeed, DrawMappings) {
    struct Case { uint32_t t; float f; uint32_t index10; };
    // Floats stay below 1 even for the largest draw. An index is t * 10 / 2^32 cut down, so
    // 0x80000000 gives 5 and 0xFFFFFFFF gives 9.
    const Case cases[] = {
        {0x80000000u, 0.5f, 5u},
        {0u, 0.0f, 0u},
        {0xFFFFFFFFu, 0.99999988f, 9u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RandomSeed::ToFloat01(c.t), c.f) << c.t;
        EXPECT_EQ(RandomSeed::ToIndex(c.t, 10), c.index10) << c.t;
    }
}

TEST(RandomSeed, DrawsUseTheStateBeforeTheStep) {
    RandomSeed r{0x80000000u, 0};
    EXPECT_EQ(r.NextIndex(10), 5u);
    EXPECT_NE(r.Value, 0x80000000u);
    // Each draw moves the state, so it is put back before the next check; 0.5 then maps to 2 + 0.5
    // * 2 = 3.
    r.Value = 0x80000000u;
    EXPECT_EQ(r.NextFloat(), 0.5f);
    r.Value = 0x80000000u;
    EXPECT_EQ(r.NextFloat(2.0f, 4.0f), 3.0f);
    r.Value = 0x80000000u;
    EXPECT_EQ(r.NextIndex(0), 0u);
}

TEST(RandomSeed, CreateRandomSeedSeedsFromTheDrawnValueMinusOne) {
    RandomSeed global = RandomSeed::FromIndex(0);
    const uint32_t t = global.Value;
    const uint32_t created = global.CreateRandomSeed();
    EXPECT_EQ(created, RandomSeed::StateFromIndex(t - 1));
    EXPECT_EQ(created, 0x86845C55u);
    EXPECT_EQ(global.Value, 0x847B0D0Cu);

    // A draw of 0 is handled apart: 0 - 1 would wrap to 0xFFFFFFFF, but index 0 is used.
    RandomSeed dead{0, 0};
    EXPECT_EQ(dead.CreateRandomSeed(), RandomSeed::StateFromIndex(0));
}

TEST(RandomSeed, UidsCountFromOne) {
    RandomSeed r;
    EXPECT_EQ(r.GetUid(), 1u);
    EXPECT_EQ(r.GetUid(), 2u);
    EXPECT_EQ(r.GetUid(), 3u);
    // Uids come from a counter of their own and leave the random state alone.
    EXPECT_EQ(r.Value, 0u);
}
