// Interval and element buffs through the real buff factory and life cycle: what they ask for
// lands in the next frame, and ends when the buff that asks ends.
#include <gtest/gtest.h>

#include <memory>

#include "battle/Buff/BuffIntervalAddBuff.h"
#include "battle/Cache/CacheProperties.h"
#include "tests/battle/Buff/BuffBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

using test::BuffBattle;

TEST(Creature_BuffToBuffLifeTest, AnIntervalBuffAppliesItsBuffAtOnceThenEveryIntervalUntilItEnds) {
    BuffBattle b;
    b.Queue(119);  // every 0.5 s: buff 112, whose layers have no limit
    b.Frames(1);
    const Entity interval = b.BuffOf(119);
    ASSERT_FALSE(interval.IsNull());
    EXPECT_TRUE(b.On<BuffIntervalAddBuff>(interval));
    EXPECT_TRUE(b.BuffOf(112).IsNull());
    b.Frames(1);
    const Entity added = b.BuffOf(112);
    ASSERT_FALSE(added.IsNull());
    EXPECT_EQ(b.Part<BuffProperties>(added).Attacker, b.Attacker);
    EXPECT_EQ(b.Part<BuffTag>(added).From, EBuffFrom::Buff);
    EXPECT_EQ(b.Part<BuffTag>(added).FromId, 119);
    // 0.5 s at 0.02 s a frame: the next application some 25 frames on.
    b.Frames(22);
    EXPECT_EQ(b.Part<BuffProperties>(added).Layer, 1);
    b.Frames(6);
    EXPECT_EQ(b.Part<BuffProperties>(added).Layer, 2);

    b.Send(interval, EBuffUpdate::Remove);
    b.Frames(2);
    EXPECT_TRUE(b.BuffOf(119).IsNull());
    b.Frames(60);
    EXPECT_EQ(b.Part<BuffProperties>(added).Layer, 2);
}

TEST(Creature_BuffToBuffLifeTest, AStackReachingItsCountIsEndedAndItsAdvancedBuffLandsTheNextFrame) {
    BuffBattle b;
    ElementConfig poison;
    poison.Id = app::EElement::Poison;
    poison.BuffId = 101;  // three layers
    poison.NeedLayer = 3;
    poison.AdvBuffId = 112;
    poison.CleanBasicBuff = true;
    auto& cache = b.World().GetComponent<CacheProperties>(b.Scene.Cache);
    cache.ElementConfig = std::make_shared<const CacheElementConfig>(CacheElementConfig{{poison}});
    for (int i = 0; i < 3; ++i) {
        b.Queue(101);
        b.Frames(1);
        EXPECT_TRUE(b.BuffOf(112).IsNull());
    }
    const Entity basic = b.BuffOf(101);
    ASSERT_FALSE(basic.IsNull());
    EXPECT_EQ(b.Part<BuffProperties>(basic).Layer, 3);
    b.Frames(1);
    const Entity adv = b.BuffOf(112);
    ASSERT_FALSE(adv.IsNull());
    EXPECT_EQ(b.Part<BuffProperties>(adv).Attacker, b.Attacker);
    EXPECT_EQ(b.Part<BuffTag>(adv).From, EBuffFrom::Element);
    EXPECT_EQ(b.Part<BuffTag>(adv).FromId, static_cast<int32_t>(app::EElement::Poison));
    EXPECT_TRUE(b.BuffOf(101).IsNull());
    // The basic buff still stood through the frame of its removal, so it asked once more: one
    // overlap, then nothing.
    b.Frames(5);
    EXPECT_EQ(b.Part<BuffProperties>(adv).Layer, 2);
}

}  // namespace
