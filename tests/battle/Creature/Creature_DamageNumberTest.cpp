#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/Creature/Creature_DamageNumber.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;
using platform::engine::float4;

namespace {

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

DamageNumberBuffer N(int32_t v, bool dodge = false, bool crit = false, bool super = false, bool fatal = false,
                     bool cure = false, bool shield = false) {
    return DamageNumberBuffer{v, dodge, crit, super, fatal, cure, shield};
}

class StyleTable : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleTable, TheFirstMatchingKindStylesTheNumber) {
    const StyleCase& c = GetParam();
    DamageNumberCreateBuffer out;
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

const float4 kYellow{1, 1, 0, 1}, kGreen{0, 1, 0, 1}, kCyan{0.2f, 1, 1, 1}, kRed{1, 0, 0, 1},
    kOrange{1, 0.5f, 0, 1}, kWhite{1, 1, 1, 1};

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
    app::RandomSeed expected = start;
    const float r1 = expected.NextFloat(), r2 = expected.NextFloat();
    for (int i = 0; i < 4; ++i) expected.Step();
    EXPECT_EQ(w.GetComponent<app::RandomSeed>(m).Value, expected.Value);
    const auto& firstNumber = b.Log[first].Numbers.at(0);
    EXPECT_EQ(firstNumber.Position.x, 3 + (r1 * 0.4f - 0.2f));
    EXPECT_EQ(firstNumber.Position.y, 4 + (r2 * 0.4f - 0.2f));
    EXPECT_FALSE(w.IsBufferEnabled<DamageNumberBuffer>(m));
}

}  // namespace
