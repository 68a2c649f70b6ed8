#include <gtest/gtest.h>

#include <set>

#include "battle/Animation/DamageNumberProperties.h"
#include "battle/Global/FactoryDamageNumberSystem.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Global/WriterBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

struct NumberBattle : test::WriterBattle {
    NumberBattle() { Boot(); }
    // Requests are told apart by their move time, which the number keeps.
    static DamageNumberCreateBuffer Number(int32_t tag) {
        DamageNumberCreateBuffer r;
        r.Number = 100 + tag;
        r.MoveTime = static_cast<float>(tag);
        r.Color = {1, 1, 1, 1};
        return r;
    }
    std::set<int32_t> Shown() {
        std::set<int32_t> tags;
        World().Query<const DamageNumberProperties>().ForEach(
            [&](const DamageNumberProperties& d) { tags.insert(static_cast<int32_t>(d.MaxMoveTime)); });
        return tags;
    }
    static std::set<int32_t> Range(int32_t from, int32_t to) {
        std::set<int32_t> s;
        for (int32_t i = from; i < to; ++i) s.insert(i);
        return s;
    }
};

TEST(FactoryDamageNumberSystemTest, FortyFiveNumbersShowAsTheNewestThirtyThenTheOldestFifteen) {
    platform::engine::LogCapture log;
    NumberBattle b;
    b.Writer->Next([&](platform::ecs::CommandBuffer& cmd, Entity global) {
        for (int32_t tag = 0; tag < 45; ++tag) cmd.AppendToBuffer(global, NumberBattle::Number(tag));
    });
    b.Frames(1);
    EXPECT_TRUE(b.Shown().empty());
    b.Frames(1);
    EXPECT_EQ(b.Shown(), NumberBattle::Range(15, 45));
    auto waiting = b.Global().DamageNumberCreateBuffer;
    ASSERT_EQ(waiting.Length(), 15);
    EXPECT_FLOAT_EQ(waiting[14].MoveTime, 14);
    b.Frames(1);
    EXPECT_EQ(b.Shown(), NumberBattle::Range(0, 45));
    EXPECT_EQ(b.Global().DamageNumberCreateBuffer.Length(), 0);
}

TEST(FactoryDamageNumberSystemTest, NewerArrivalsGoBeforeTheOnesStillWaiting) {
    platform::engine::LogCapture log;
    NumberBattle b;
    for (int32_t tag = 0; tag < 35; ++tag) b.Global().DamageNumberCreateBuffer.Add(NumberBattle::Number(tag));
    b.Frames(1);
    EXPECT_EQ(b.Shown(), NumberBattle::Range(5, 35));
    for (int32_t tag = 35; tag < 65; ++tag) b.Global().DamageNumberCreateBuffer.Add(NumberBattle::Number(tag));
    b.Frames(1);
    EXPECT_EQ(b.Shown(), NumberBattle::Range(5, 65));
    b.Global().SetInPause(true);  // numbers are shown while paused too
    b.Frames(1);
    EXPECT_EQ(b.Shown(), NumberBattle::Range(0, 65));
}

// Hit faster than numbers are shown, the queue keeps the newest and drops the oldest, so it stays
// bounded however long the fight lasts.
TEST(FactoryDamageNumberSystemTest, AQueueTwiceTheMostWaitingDropsItsOldestDownToTheMost) {
    platform::engine::LogCapture log;
    NumberBattle b;
    constexpr int32_t kMost = FactoryDamageNumberSystem::MostWaiting;
    constexpr int32_t kShown = FactoryDamageNumberSystem::MaxPerFrame;
    for (int32_t tag = 0; tag < 2 * kMost + kShown; ++tag)
        b.Global().DamageNumberCreateBuffer.Add(NumberBattle::Number(tag));
    b.Frames(1);
    auto queue = b.Global().DamageNumberCreateBuffer;
    EXPECT_EQ(b.Shown(), NumberBattle::Range(2 * kMost, 2 * kMost + kShown));
    // Exactly twice the most still waits whole: the cut comes only past it.
    ASSERT_EQ(queue.Length(), 2 * kMost);
    EXPECT_FLOAT_EQ(queue[0].MoveTime, 0);

    queue.Add(NumberBattle::Number(2 * kMost + kShown));
    for (int32_t tag = 0; tag < kShown; ++tag) queue.Add(NumberBattle::Number(3 * kMost + tag));
    b.Frames(1);
    queue = b.Global().DamageNumberCreateBuffer;
    ASSERT_EQ(queue.Length(), kMost);
    // The newest waiting one stays last, and what is left are the newest that waited.
    EXPECT_FLOAT_EQ(queue[kMost - 1].MoveTime, 2 * kMost + kShown);
    EXPECT_FLOAT_EQ(queue[0].MoveTime, kMost + 1);
}

}  // namespace
