/*
 * Follows damage numbers from a creature's DamageNumberBuffer to the requests that CombatBattle
 * logs for each frame. The style table calls MakeRequest directly, while the frame tests queue
 * numbers or hits, run the battle and read Log[i].Numbers. Together they pin the pace of one
 * number per creature per frame, the random draws behind its position, and the cap of
 * DamageNumberQueue::MaxPending under bursts and steady fire. The log's size is noted before the
 * frames of interest run, so that earlier entries stay out of the counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/Creature/Creature_DamageNumber.h"
#include "battle/Creature/Creature_DamageNumberQueue.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;
using platform::engine::float4;

namespace {

// One number and the style expected for it. Rows with Shown false leave the style fields at their
// defaults, because the test returns before reading them. Name becomes part of the gtest name, so
// it must be unique and made of letters and digits.
struct StyleCase {
    std::string Name;
    DamageNumberBuffer Number;
    app::ECreatureType Type = app::ECreatureType::Small;
    bool Shown = true;
    float4 Color{};
    float ToScale = 0;
    float MoveSpeed = 0;
    int32_t PrefixMark = 0;
};

// The braces fill DamageNumberBuffer by position, so the parameters have to keep the order of its
// fields.
DamageNumberBuffer N(int32_t v, bool dodge = false, bool crit = false, bool super = false, bool fatal = false,
                     bool cure = false, bool shield = false) {
    return DamageNumberBuffer{v, dodge, crit, super, fatal, cure, shield};
}

class StyleTable : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleTable, TheFirstMatchingKindStylesTheNumber) {
    const StyleCase& c = GetParam();
    DamageNumberCreateBuffer out;
    // The draws 0.5 and 0 shift x and y by draw * 0.4 - 0.2: x stays at 1, y moves from 2 to 1.8,
    // and z is left at 3.
    ASSERT_EQ(Creature_DamageNumber::MakeRequest(c.Number, c.Type, {1, 2, 3}, 0.5f, 0.0f, out), c.Shown);
    if (!c.Shown) return;
    EXPECT_EQ(out.Number, c.Number.IsDodge ? 0 : c.Number.Value);
    EXPECT_EQ(out.Color.x, c.Color.x);
    EXPECT_EQ(out.Color.y, c.Color.y);
    EXPECT_EQ(out.Color.z, c.Color.z);
    EXPECT_EQ(out.ToScale, c.ToScale);
    EXPECT_EQ(out.MoveSpeed, c.MoveSpeed);
    EXPECT_EQ(out.MoveTime, 0.25f);
    EXPECT_EQ(out.PrefixMark, c.PrefixMark);
    EXPECT_EQ(out.IsMiss, c.Number.IsDodge);
    EXPECT_EQ(out.Position.x, 1.0f);
    EXPECT_FLOAT_EQ(out.Position.y, 1.8f);
    EXPECT_EQ(out.Position.z, 3.0f);
}

// The table compares x, y and z only, so the fourth component is not checked.
const float4 kYellow{1, 1, 0, 1}, kGreen{0, 1, 0, 1}, kCyan{0.2f, 1, 1, 1}, kRed{1, 0, 0, 1},
    kOrange{1, 0.5f, 0, 1}, kWhite{1, 1, 1, 1};

// Several rows set more than one trait to fix which wins: a critical heal stays green, a crit on
// the Character is red instead of yellow, and crit with super crit is orange. A dodge is shown
// although its value is 0, whereas a plain 0 or a negative crit is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, StyleTable,
    ::testing::Values(StyleCase{"Dodge", N(0, true), app::ECreatureType::Small, true, kYellow, 2.0f, 2.0f, 0},
                      StyleCase{"HealOnTheHeroIsGreen", N(5, false, true, false, false, true),
                                app::ECreatureType::Character, true, kGreen, 1.5f, 2.0f, 1},
                      StyleCase{"Shield", N(5, false, false, false, false, false, true), app::ECreatureType::Small,
                                true, kCyan, 1.5f, 2.0f, 0},
                      StyleCase{"DamageToTheHero", N(5, false, true), app::ECreatureType::Character, true, kRed, 2.0f,
                                3.0f, 0},
                      StyleCase{"FatalHitLikeSuperCrit", N(5, false, false, false, true), app::ECreatureType::Boss,
                                true, kOrange, 2.0f, 3.0f, 0},
                      StyleCase{"SuperCrit", N(5, false, true, true), app::ECreatureType::Small, true, kOrange, 2.0f,
                                3.0f, 0},
                      StyleCase{"Crit", N(5, false, true), app::ECreatureType::Small, true, kYellow, 1.5f, 3.0f, 0},
                      StyleCase{"Normal", N(5), app::ECreatureType::Small, true, kWhite, 1.3f, 3.0f, 0},
                      StyleCase{"ZeroShowsNothing", N(0), app::ECreatureType::Small, false},
                      StyleCase{"NegativeShowsNothing", N(-3, false, true), app::ECreatureType::Small, false}),
    [](const auto& info) { return info.param.Name; });

TEST(Creature_DamageNumberTest, OneNumberPerCreaturePerFrameOldestFirstWithTwoDrawsEach) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 4, 0});
    auto& w = b.World();
    auto numbers = w.GetBuffer<DamageNumberBuffer>(m);
    for (int32_t v : {7, 0, 9}) numbers.Add(N(v));
    // Copied before any frame runs, so that the creature's draws can be replayed below.
    const app::RandomSeed start = w.GetComponent<app::RandomSeed>(m);
    const size_t first = b.Log.size();
    b.Frames(1);
    EXPECT_EQ(w.GetBuffer<DamageNumberBuffer>(m).Length(), 2);
    b.Frames(3);
    std::vector<std::vector<int32_t>> perFrame;
    for (size_t i = first; i < b.Log.size(); ++i) {
        perFrame.emplace_back();
        for (const auto& n : b.Log[i].Numbers) perFrame.back().push_back(n.Number);
    }
    // The 0 takes its frame and shows nothing.
    EXPECT_EQ(perFrame, (std::vector<std::vector<int32_t>>{{7}, {}, {9}, {}}));
    // Three numbers at two draws each make six: two taken here as r1 and r2, four stepped over.
    // The 0 therefore uses up its pair without being shown, and the empty fourth frame draws
    // nothing.
    app::RandomSeed expected = start;
    const float r1 = expected.NextFloat(), r2 = expected.NextFloat();
    for (int i = 0; i < 4; ++i) expected.Step();
    EXPECT_EQ(w.GetComponent<app::RandomSeed>(m).Value, expected.Value);
    const auto& firstNumber = b.Log[first].Numbers.at(0);
    // The first draw belongs to x and the second to y; swapping them would move the number and
    // fail here.
    EXPECT_EQ(firstNumber.Position.x, 3 + (r1 * 0.4f - 0.2f));
    EXPECT_EQ(firstNumber.Position.y, 4 + (r2 * 0.4f - 0.2f));
    EXPECT_FALSE(w.IsBufferEnabled<DamageNumberBuffer>(m));
}

// Hits of 1, 2, ... n queued in one frame; they resolve (and queue their numbers) last first.
struct BurstCase {
    int32_t Hits;
    // Values in the order they appear, one to a frame.
    std::vector<int32_t> Shown;
};

class BurstTable : public ::testing::TestWithParam<BurstCase> {};

TEST_P(BurstTable, ABurstShowsItsNewestEightNumbersOldestFirst) {
    const BurstCase& c = GetParam();
    CombatBattle b;
    b.Start();
    // Enough hit points to outlast the largest burst, which takes only 210.
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 1000000, {3, 0, 0});
    for (int32_t v = 1; v <= c.Hits; ++v) b.Queue(m, CombatBattle::Hit(b.Hero, static_cast<float>(v)));
    const size_t first = b.Log.size();
    b.Frames(20);
    std::vector<std::vector<int32_t>> perFrame;
    for (size_t i = first; i < b.Log.size(); ++i) {
        std::vector<int32_t> shown;
        for (const auto& n : b.Log[i].Numbers) shown.push_back(n.Number);
        if (!shown.empty()) perFrame.push_back(shown);
    }
    std::vector<std::vector<int32_t>> expected;
    for (int32_t v : c.Shown) expected.push_back({v});
    EXPECT_EQ(perFrame, expected);  // one a frame, on consecutive frames from the first
    // Empty frames were skipped above, so perFrame alone would not reveal a gap. Finding one
    // number in the first frame and one in the frame at Shown.size() - 1 proves that the run has
    // no holes.
    EXPECT_EQ(b.Log[first].Numbers.size(), 1u);
    EXPECT_EQ(b.Log[first + c.Shown.size() - 1].Numbers.size(), 1u);
    // The cap limits only what is shown, and every hit still counts: 20 hits take 20 * 21 / 2 =
    // 210.
    EXPECT_EQ(b.Props(m).CurHp, 1000000 - c.Hits * (c.Hits + 1) / 2);
}

// With 9 hits the numbers are queued as 9, 8, ... 1; the cap of eight pushes out the 9 before
// anything is shown, so 8 comes first. With 20 hits, 20 down to 9 are lost the same way.
INSTANTIATE_TEST_SUITE_P(Cases, BurstTable,
                         ::testing::Values(BurstCase{3, {3, 2, 1}}, BurstCase{8, {8, 7, 6, 5, 4, 3, 2, 1}},
                                           BurstCase{9, {8, 7, 6, 5, 4, 3, 2, 1}},
                                           BurstCase{20, {8, 7, 6, 5, 4, 3, 2, 1}}),
                         [](const auto& info) { return "Hits" + std::to_string(info.param.Hits); });

TEST(Creature_DamageNumberTest, TwoHitsAFrameKeepTheQueueAtEightAndItsStorageInPlace) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 1000000, {3, 0, 0});
    auto& w = b.World();
    const DamageNumberBuffer* storage = nullptr;
    for (int frame = 0; frame < 30; ++frame) {
        b.Queue(m, CombatBattle::Hit(b.Hero, 1));
        b.Queue(m, CombatBattle::Hit(b.Hero, 2));
        b.Frames(1);
        auto numbers = w.GetBuffer<DamageNumberBuffer>(m);
        ASSERT_LE(numbers.Length(), DamageNumberQueue::MaxPending);
        // Each frame queues two numbers and shows one, so the length left after a frame grows by
        // one until it settles at 7 in the seventh frame. The address is taken once that has
        // happened.
        if (frame == 10) storage = numbers.begin();
        if (frame > 10) {
            // A different address would mean that pushing at the cap had made the buffer
            // reallocate.
            EXPECT_EQ(numbers.begin(), storage);
        }
    }
    // Once the hits stop, at most the queue's worth of numbers still comes out.
    const size_t stop = b.Log.size();
    // More frames than the queue can fill, so it is sure to run empty.
    b.Frames(12);
    size_t shown = 0;
    for (size_t i = stop; i < b.Log.size(); ++i) shown += b.Log[i].Numbers.size();
    // A frame shows its number after its hits are queued, so the last one with hits went from
    // eight down to seven, and those seven are what remains.
    EXPECT_EQ(shown, static_cast<size_t>(DamageNumberQueue::MaxPending) - 1);
    EXPECT_FALSE(w.IsBufferEnabled<DamageNumberBuffer>(m));
}

TEST(Creature_DamageNumberTest, PushLetsTheOldestGoAndNeedsAQueue) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
    auto& w = b.World();
    const auto lookup = w.LookupBuffer<DamageNumberBuffer>();
    // Filled past the cap by hand: one push brings it back to the newest eight.
    for (int32_t v = 1; v <= 10; ++v) w.GetBuffer<DamageNumberBuffer>(m).Add(N(v));
    // Switched off by hand so that the check below proves Push enables the buffer again.
    w.SetBufferEnabled<DamageNumberBuffer>(m, false);
    EXPECT_TRUE(DamageNumberQueue::Push(m, N(11), lookup));
    std::vector<int32_t> left;
    for (const auto& n : w.GetBuffer<DamageNumberBuffer>(m)) left.push_back(n.Value);
    // Eleven numbers against a cap of eight: this single push drops three, 1 to 3, not just one.
    EXPECT_EQ(left, (std::vector<int32_t>{4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(w.IsBufferEnabled<DamageNumberBuffer>(m));
    // Has no DamageNumberBuffer, and Push reports that by returning false.
    const Entity bare = w.CreateEntity();
    EXPECT_FALSE(DamageNumberQueue::Push(bare, N(1), lookup));
}

}  // namespace
