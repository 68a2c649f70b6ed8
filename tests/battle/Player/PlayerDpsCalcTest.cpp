// The damage totals per source in a real battle world.
#include <gtest/gtest.h>

#include "battle/Player/DpsCalcBuffer.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "tests/battle/DropItem/LootWorld.h"

namespace battle::test {
namespace {

// Needs a spawned hero. The buffer must be switched on again after adding, because the calculation
// switches it off once it has emptied it.
void Hits(LootWorld& b, std::initializer_list<DpsCalcBuffer> hits) {
    auto q = b.World().GetBuffer<DpsCalcBuffer>(b.Hero);
    for (const DpsCalcBuffer& h : hits) q.Add(h);
    b.World().SetBufferEnabled<DpsCalcBuffer>(b.Hero, true);
}

TEST(PlayerDpsCalc, HitsAreAddedToTheirSourcesRowAndLostWithoutOne) {
    LootWorld b;
    b.Spawn();
    auto rows = b.World().GetBuffer<LocalPlayerDpsBuffer>(b.Hero);
    ASSERT_EQ(rows.Length(), 1);
    // A second source with no damage yet. Row 0, for source 0, came with the hero.
    rows.Add({2001, 0, b.Global().Time()});
    // The amount comes first, then the source: 10 + 15 = 25 goes to source 0 and 7 to 2001, while
    // the 5 from 3000 finds no row and is dropped without adding one.
    Hits(b, {{10, 0}, {7, 2001}, {15, 0}, {5, 3000}});
    b.Frames(1);
    // Fetched anew, so the test does not rely on a buffer handle from before the frame.
    rows = b.World().GetBuffer<LocalPlayerDpsBuffer>(b.Hero);
    EXPECT_EQ(rows[0].DpsTotalDamage, 25);
    EXPECT_EQ(rows[1].DpsTotalDamage, 7);
    EXPECT_TRUE(b.World().GetBuffer<DpsCalcBuffer>(b.Hero).IsEmpty());
    EXPECT_FALSE(b.World().IsBufferEnabled<DpsCalcBuffer>(b.Hero));
    ASSERT_EQ(UIDataTransfer::Dps.size(), 2u);
    EXPECT_EQ(UIDataTransfer::Dps[1].SummonId, 2001);
    EXPECT_EQ(UIDataTransfer::Dps[1].Damage, 7);
}

TEST(PlayerDpsCalc, WhilePausedTheHitsWait) {
    LootWorld b;
    b.Spawn();
    b.Global().SetInPause(true);
    Hits(b, {{10, 0}});
    b.Frames(1);
    EXPECT_EQ(b.World().GetBuffer<LocalPlayerDpsBuffer>(b.Hero)[0].DpsTotalDamage, 0);
    EXPECT_EQ(b.World().GetBuffer<DpsCalcBuffer>(b.Hero).Length(), 1);
    b.Global().SetInPause(false);
    b.Frames(1);
    // Exactly 10: the waiting hit is counted once, not lost and not doubled.
    EXPECT_EQ(b.World().GetBuffer<LocalPlayerDpsBuffer>(b.Hero)[0].DpsTotalDamage, 10);
}

}  // namespace
}  // namespace battle::test
