#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "platform/engine/EngineLog.h"
#include "tests/battle/Effect/EffectBattle.h"

using namespace battle;
using battle::test::EffectBattle;

namespace {

// A long battle that feeds one-shot effects and damage numbers every frame keeps their numbers
// bounded, and everything fed goes once the feed stops.
TEST(EffectSoakTest, EffectAndNumberCountsLevelOffAndDrain) {
    constexpr int32_t FeedFrames = 10000;
    constexpr int32_t PerFrame = 30;
    platform::engine::LogCapture log;
    EffectBattle b;
    b.AddFlipBook(100, 8, 30);
    // Per quarter of the feed: the largest count of effects, number roots and glyphs.
    std::array<std::array<int32_t, 3>, 4> peak{};
    for (int32_t f = 0; f < FeedFrames; ++f) {
        GlobalAspect g = b.Global();
        for (int32_t i = 0; i < PerFrame; ++i) {
            EffectCreateBuffer e = EffectBattle::Effect(i % 3 == 0 ? 100 : EffectBattle::OneShot);
            e.Pos = {static_cast<float>(i), static_cast<float>(f % 50), 0};
            g.EffectCreateBuffer.Add(e);
            DamageNumberCreateBuffer n;
            n.Number = f * PerFrame + i;
            n.Position = e.Pos;
            n.MoveTime = 0.5f;
            n.MoveSpeed = 1;
            n.ToScale = 0.5f;
            n.IsMiss = i % 7 == 0;
            g.DamageNumberCreateBuffer.Add(n);
        }
        b.Frames(1);
        std::array<int32_t, 3>& q = peak[static_cast<size_t>(f * 4 / FeedFrames)];
        q[0] = std::max(q[0], b.Effects());
        q[1] = std::max(q[1], b.NumberRoots());
        q[2] = std::max(q[2], b.Glyphs());
    }
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_GT(peak[1][k], 0) << k;
        EXPECT_LE(peak[3][k], peak[1][k]) << k;
    }
    // A one-shot particle lives 5 s: 250 frames after the one that built it.
    b.Frames(252);
    EXPECT_EQ(b.Effects(), 0);
    EXPECT_EQ(b.NumberRoots(), 0);
    EXPECT_EQ(b.Glyphs(), 0);
}

}  // namespace
