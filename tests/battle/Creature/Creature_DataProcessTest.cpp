/*
 * Checks what queued data changes do to a creature's hit points, maximum, scale and kill counts,
 * and which numbers, triggers and events they give rise to. The tests start a battle, make
 * creatures, append requests, run frames and then read the properties and the log kept per frame.
 * Requests waiting on one creature are applied newest first in a single frame, so the order of
 * appending matters wherever their effects depend on one another. Numbers are gathered over
 * further frames, which is why tests that look at them run more frames than the change needs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "battle/Creature/Creature_DataProcess.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using app::ESkillTrigger;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

// The value is a flat amount and the percent a share, where 0.1 means a tenth. The remaining
// fields are zero.
CreatureDataProcess Req(ECreatureDataProcess type, float value = 0, float percent = 0) {
    CreatureDataProcess r{};
    r.Type = type;
    r.AddValue = value;
    r.AddPercent = percent;
    return r;
}

// One row of the table: the state before, the requests, and the state, the shown numbers and the
// error that must follow.
struct ChangeCase {
    std::string Name;
    int32_t CurHp = 100, MaxHp = 100;
    std::vector<CreatureDataProcess> Requests;  // appended in this order, applied newest first
    int32_t ExpectCurHp = 0, ExpectMaxHp = 0;
    float CureFactor = 0;
    std::vector<int32_t> Numbers{};
    bool Error = false;
};

class ChangeTable : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(ChangeTable, AppliesTheRequests) {
    const ChangeCase& c = GetParam();
    platform::engine::LogCapture log;
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, c.MaxHp, {3, 0, 0});
    // Set after the creature is made, so that a row can start below the maximum given above.
    b.Props(m).CurHp = c.CurHp;
    b.Props(m).Props.CureFactor = c.CureFactor;
    for (const auto& r : c.Requests) b.Request(m, r);
    // Remembers the length of the log, so numbers from frames before the requests are not
    // collected.
    const size_t first = b.Log.size();
    b.Frames(3);
    EXPECT_EQ(b.Props(m).CurHp, c.ExpectCurHp);
    EXPECT_EQ(b.Props(m).MaxHp, c.ExpectMaxHp);
    // The buffer is switched off again once it has been worked through, even when the kinds in it
    // were dropped.
    EXPECT_FALSE(b.World().IsBufferEnabled<CreatureDataProcess>(m));
    std::vector<int32_t> numbers;
    for (size_t i = first; i < b.Log.size(); ++i)
        for (const auto& n : b.Log[i].Numbers) numbers.push_back(n.Number);
    EXPECT_EQ(numbers, c.Numbers);
    // Compared with the expected flag and not just looked for, so a row without an error fails if
    // the message appears.
    EXPECT_EQ(log.Contains(platform::engine::LogLevel::Error, "CureHp error, add Value Less 0, value: 0"), c.Error);
}

using K = ECreatureDataProcess;
// A tenth of 95 is 9.5 and heals 10, while a quarter of 10 is 2.5 and raises the maximum by 2. A
// factor of -1 reduces a heal to nothing. In NewestFirst the heal adds half of 100 to 40, then the
// new maximum adds 100 to both: 190 of 200. In the other order the heal would fill it to 200.
// Lowering the maximum takes the same amount from the current hit points, but not below 1: 100 -
// 150 becomes 1. A heal capped by the maximum shows 10, not 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeTable,
    ::testing::Values(
        ChangeCase{"CureUpToTheMaximum", 90, 100, {Req(K::Cure, 30)}, 100, 100, 0, {10}},
        ChangeCase{"CureShareRoundsUp", 50, 95, {Req(K::Cure, 0, 0.1f)}, 60, 95, 0, {10}},
        ChangeCase{"CureFactorMinusOneIsAnError", 50, 100, {Req(K::Cure, 30)}, 50, 100, -1, {}, true},
        ChangeCase{"BothAmountsZeroIsAnError", 50, 100, {Req(K::Cure)}, 50, 100, 0, {}, true},
        // Appended AddMaxHp then Cure: the heal comes first, from the old maximum.
        ChangeCase{"NewestFirst", 40, 100, {Req(K::AddMaxHp, 100), Req(K::Cure, 0, 0.5f)}, 190, 200, 0, {50}},
        ChangeCase{"LoweredMaximumNeverKills", 100, 200, {Req(K::AddMaxHp, -150)}, 1, 50},
        ChangeCase{"MaximumStaysAtOne", 100, 200, {Req(K::AddMaxHp, -250)}, 1, 1},
        ChangeCase{"MaximumShareTruncates", 10, 10, {Req(K::AddMaxHp, 0, 0.25f)}, 12, 12},
        ChangeCase{"KindsHandledElsewhereAreDropped", 50, 100,
                   {Req(K::SetActive), Req(K::Teleport), Req(static_cast<K>(99))}, 50, 100}),
    [](const auto& info) { return info.param.Name; });

TEST(Creature_DataProcessTest, ACureSendsBothTriggersAndHonoursNoNumberAndDisableCure) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
    b.Props(m).CurHp = 90;
    CreatureDataProcess quiet = Req(K::Cure, 30);
    // This flag suppresses the number of the heal; the triggers are sent all the same.
    quiet.BoolValue = true;
    b.Request(m, quiet);
    b.Frames(1);
    const auto& f = b.Last();
    EXPECT_EQ(b.TriggersOf(m, f), (std::vector<ESkillTrigger>{ESkillTrigger::OnHpChanged, ESkillTrigger::AfterCure}));
    // The trigger carries the hit points before and after the heal, then the same two as shares of
    // the maximum. The heal of 30 is cut to 10, so it reads 90 and 100.
    EXPECT_EQ(f.Triggers[0].second.IntValue1, 90);
    EXPECT_EQ(f.Triggers[0].second.IntValue2, 100);
    EXPECT_FLOAT_EQ(f.Triggers[0].second.FloatValue1, 0.9f);
    EXPECT_FLOAT_EQ(f.Triggers[0].second.FloatValue2, 1.0f);
    // One more frame gives a number time to appear, so that its absence means something.
    b.Frames(1);
    EXPECT_TRUE(b.Last().Numbers.empty());

    b.AddBuff(m, app::BuffType::DisableCure, {});
    b.Props(m).CurHp = 10;
    b.Request(m, Req(K::Cure, 30));
    b.Frames(2);
    EXPECT_EQ(b.Props(m).CurHp, 10);
    // Two frames were run, and the entry before the last is the one in which the request was
    // applied. A forbidden heal sends no trigger.
    EXPECT_TRUE(b.TriggersOf(m, b.Log[b.Log.size() - 2]).empty());
}

// Heals share the creature's number queue with the hits, and its limit.
TEST(Creature_DataProcessTest, ABurstOfHealsShowsTheNewestEightOldestFirst) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 1000, {3, 0, 0});
    b.Props(m).CurHp = 1;
    for (int32_t v = 1; v <= 12; ++v) b.Request(m, Req(K::Cure, static_cast<float>(v)));
    const size_t first = b.Log.size();
    b.Frames(14);
    // All twelve heals count, 1 + 2 + ... + 12 = 78, and the maximum of 1000 caps none of them.
    // The limit concerns the display alone.
    EXPECT_EQ(b.Props(m).CurHp, 1 + 78);
    std::vector<int32_t> numbers;
    for (size_t i = first; i < b.Log.size(); ++i)
        for (const auto& n : b.Log[i].Numbers) numbers.push_back(n.Number);
    // Applied newest first, the heals enter the queue as 12, 11, down to 1. With room for eight,
    // the first four are pushed out and 8 to 1 remain, shown in the order they entered.
    EXPECT_EQ(numbers, (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(Creature_DataProcessTest, ScaleAndExtraHitPointsAccumulate) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
    b.Request(m, Req(K::AddScale, 0.5f, 1));  // (1 + 0.5) x 2
    b.Request(m, Req(K::AddExtraHp, 7.9f));
    b.Request(m, Req(K::AddExtraHp, 5));
    b.Frames(1);
    EXPECT_FLOAT_EQ(b.Props(m).OriginScale, 3.0f);
    // 7.9 and 5 give 12, a whole number with the fraction cut off.
    EXPECT_EQ(b.Props(m).ExtraHp, 12);
}

TEST(Creature_DataProcessTest, KillsAreCountedOnceAFrameForTheHeroAndHisServants) {
    CombatBattle b;
    b.Start();
    const Entity servant = b.Make(app::ECreatureType::Servant, ETeamId::Player, 10, {1, 0, 0}, app::EElement::None, b.Hero, 5);
    const Entity grand = b.Make(app::ECreatureType::Small, ETeamId::Player, 10, {1, 0, 0}, app::EElement::None, servant, 6);
    const Entity monster = b.Make(app::ECreatureType::Small, ETeamId::Monster, 10, {2, 0, 0});
    const Entity boss = b.Make(app::ECreatureType::Boss, ETeamId::Monster, 10, {2, 0, 0});
    const Entity gone = b.Make(app::ECreatureType::Boss, ETeamId::Monster, 10, {2, 0, 0});
    // Destroyed before the request is applied, so nothing is left to tell that it was a boss.
    b.World().DestroyEntity(gone);
    auto kill = [](Entity victim) {
        CreatureDataProcess r = Req(K::KillEnemy);
        r.EntityValue = victim;
        return r;
    };
    // The counters are compared with their values from before, so the test does not depend on
    // where they start.
    const int32_t kills = b.Global().KilledMonsterCount(), bosses = b.Global().KilledBossCount();
    for (Entity v : {monster, boss, gone}) b.Request(b.Hero, kill(v));
    b.Request(servant, kill(boss));
    b.Request(grand, kill(monster));    // a servant's own summon: counted nowhere
    b.Request(monster, kill(b.Hero));   // a monster: counted nowhere
    b.Frames(1);
    std::vector<std::pair<double, double>> events;
    for (const auto& e : b.Last().Events) {
        EXPECT_EQ(e.Type, UIEventToTS::OnKillMonster);
        events.emplace_back(e.Param1, e.Param2);
    }
    // Sorted because the order in which the two killers are handled is not part of the test.
    std::sort(events.begin(), events.end());
    // The hero's own (the gone boss counts as a kill only) and the servant's.
    EXPECT_EQ(events, (std::vector<std::pair<double, double>>{{1, 1}, {3, 1}}));
    // Three from the hero and one from the servant. The same boss is named by both and counts
    // twice, which with the destroyed one left out makes two bosses.
    EXPECT_EQ(b.Global().KilledMonsterCount(), kills + 4);
    EXPECT_EQ(b.Global().KilledBossCount(), bosses + 2);
}

TEST(Creature_DataProcessTest, HugeAndInvalidAmountsSaturate) {
    platform::engine::LogCapture log;
    CombatBattle b;
    b.Start();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
    b.Props(m).CurHp = 50;
    // 3e9 is beyond the range of int32, and converting such a float, an infinity or NaN to an
    // integer is undefined in C++, so amounts have to be limited first. The creature is not reset
    // between passes, so each one starts from what the last extreme left.
    for (float v : {inf, -inf, nan, 3e9f, -3e9f}) {
        b.Request(m, Req(K::Cure, v, v));
        b.Request(m, Req(K::AddMaxHp, v, v));
        b.Request(m, Req(K::AddExtraHp, v));
        b.Request(m, Req(K::AddScale, v, v));
        b.Frames(1);
        const auto& p = b.Props(m);
        // The exact results are left open. What must hold after each pass is that the maximum and
        // the current hit points are at least 1.
        EXPECT_GE(p.MaxHp, 1);
        EXPECT_GE(p.CurHp, 1);
    }
}

}  // namespace
