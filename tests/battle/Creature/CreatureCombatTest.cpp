// Several frames of a booted battle: hits and requests queued as bullet hits and skill actions
// queue them, the pause, invulnerability timers, movement copies and the reproducibility of it all.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/DamageNumberBuffer.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/InDeadTag.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

// The hero kills a small monster and a boss, wounds a third monster and is hit back; a second
// hit on the dead small monster comes a frame late.
std::string Fight(uint32_t workers) {
    CombatBattle b;
    b.World().SetWorkerCount(workers);
    b.Start(50);
    const Entity small = b.Make(app::ECreatureType::Small, ETeamId::Monster, 30, {2, 0, 0});
    const Entity boss = b.Make(app::ECreatureType::Boss, ETeamId::Monster, 40, {0, 3, 0});
    const Entity other = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {-2, 0, 0});
    const int32_t kills = b.Global().KilledMonsterCount(), bosses = b.Global().KilledBossCount();
    for (int frame = 0; frame < 6; ++frame) {
        DamageBuffer h = CombatBattle::Hit(b.Hero, 12);
        h.Crit = 0.5f;
        b.Queue(small, h);
        b.Queue(boss, CombatBattle::Hit(b.Hero, 15));
        b.Queue(other, CombatBattle::Hit(b.Hero, 7));
        b.Queue(b.Hero, CombatBattle::Hit(other, 3));
        b.Frames(1);
    }
    b.Frames(4);

    std::string out;
    int32_t eventKills = 0, eventBosses = 0, raised = 0;
    for (const auto& f : b.Log) {
        for (const auto& e : f.Events) {
            EXPECT_EQ(e.Type, UIEventToTS::OnKillMonster);
            eventKills += static_cast<int32_t>(e.Param1);
            eventBosses += static_cast<int32_t>(e.Param2);
            EXPECT_EQ(e.Param3, 0.0);
            EXPECT_EQ(e.Param4, 0.0);
        }
        raised += static_cast<int32_t>(f.Raised.size());
        // One number per creature per frame: four creatures at most.
        EXPECT_LE(f.Numbers.size(), 4u);
        for (const auto& n : f.Numbers)
            out += fmt::format("n{}@{:.6f},{:.6f};", n.Number, n.Position.x, n.Position.y);
        for (const auto& [owner, t] : f.Triggers) out += fmt::format("t{}:{};", owner.Index, static_cast<int>(t.Type));
        out += "|";
    }
    EXPECT_EQ(raised, 2);  // each death raised once
    EXPECT_EQ(eventKills, 2);
    EXPECT_EQ(eventBosses, 1);
    EXPECT_EQ(b.Global().KilledMonsterCount(), kills + 2);
    EXPECT_EQ(b.Global().KilledBossCount(), bosses + 1);
    EXPECT_EQ(b.Props(small).CurHp, 0);
    EXPECT_EQ(b.Props(boss).CurHp, 0);
    for (const Entity e : {b.Hero, small, boss, other})
        out += fmt::format("hp{} seed{};", b.Props(e).CurHp, b.World().GetComponent<app::RandomSeed>(e).Value);
    out += fmt::format("global{}", b.Global().Random->Value);
    return out;
}

TEST(CreatureCombatTest, TwoRunsGiveTheSameFightWhateverTheThreads) {
    const std::string serial = Fight(0);
    EXPECT_EQ(serial, Fight(0));
    EXPECT_EQ(serial, Fight(3));
}

TEST(CreatureCombatTest, WhilePausedOnlyTheMovementCopiesFollow) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {2, 0, 0});
    auto& w = b.World();
    w.SetComponent(m, DisableHurtTag{0, 0.05f});
    w.SetComponentEnabled<DisableHurtTag>(m, true);
    w.GetBuffer<DamageNumberBuffer>(m).Add(DamageNumberBuffer{4});
    b.Global().SetInPause(true);
    b.Queue(m, CombatBattle::Hit(b.Hero, 10));
    CreatureDataProcess grow{};
    grow.Type = ECreatureDataProcess::AddMaxHp;
    grow.AddValue = 20;
    b.Request(m, grow);
    const size_t first = b.Log.size();
    for (int i = 0; i < 5; ++i) {
        w.GetComponent<CreatureMove>(m).InMove = i % 2 == 0;
        w.GetComponent<CreatureMove>(m).MoveSpeedResult = static_cast<float>(i);
        b.Frames(1);
        EXPECT_EQ(b.Props(m).InMoveCopy, i % 2 == 0);
        EXPECT_EQ(b.Props(m).MoveSpeedCopy, static_cast<float>(i));
    }
    EXPECT_EQ(b.Props(m).CurHp, 100);
    EXPECT_EQ(b.Props(m).MaxHp, 100);
    EXPECT_EQ(w.GetBuffer<DamageBuffer>(m).Length(), 1);
    EXPECT_EQ(w.GetBuffer<CreatureDataProcess>(m).Length(), 1);
    EXPECT_EQ(w.GetComponent<DisableHurtTag>(m).Timer, 0.0f);
    for (size_t i = first; i < b.Log.size(); ++i) EXPECT_TRUE(b.Log[i].Numbers.empty());

    // The first unpaused frame: the timer runs (0.02 of 0.05), so the hit is still dropped.
    b.Global().SetInPause(false);
    b.Frames(1);
    EXPECT_EQ(b.Props(m).CurHp, 120);
    EXPECT_EQ(b.Props(m).MaxHp, 120);
    EXPECT_EQ(w.GetBuffer<DamageBuffer>(m).Length(), 0);
    ASSERT_EQ(b.Last().Numbers.size(), 1u);
    EXPECT_EQ(b.Last().Numbers[0].Number, 4);
}

TEST(CreatureCombatTest, InvulnerabilityEndsOnceItsTimeIsStrictlyExceeded) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {2, 0, 0});
    const Entity forever = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
    auto& w = b.World();
    // Frames of 0.02 s: 0.04 is reached exactly after two frames, exceeded in the third.
    const float step = w.Time().DeltaTime > 0 ? w.Time().DeltaTime : 0.02f;
    w.SetComponent(m, DisableHurtTag{0, step * 2});
    w.SetComponentEnabled<DisableHurtTag>(m, true);
    w.SetComponentEnabled<DisableHurtTag>(forever, true);  // a length of 0: until someone ends it
    b.Frames(2);
    EXPECT_TRUE(w.IsComponentEnabled<DisableHurtTag>(m));
    EXPECT_EQ(w.GetComponent<DisableHurtTag>(m).Timer, step * 2);
    // Ending in this frame lets this frame's hits through.
    b.Queue(m, CombatBattle::Hit(b.Hero, 10));
    b.Queue(forever, CombatBattle::Hit(b.Hero, 10));
    b.Frames(1);
    EXPECT_FALSE(w.IsComponentEnabled<DisableHurtTag>(m));
    EXPECT_EQ(b.Props(m).CurHp, 90);
    EXPECT_TRUE(w.IsComponentEnabled<DisableHurtTag>(forever));
    EXPECT_EQ(b.Props(forever).CurHp, 100);
    EXPECT_EQ(w.GetComponent<DisableHurtTag>(forever).Timer, 0.0f);
}

TEST(CreatureCombatTest, NanInfiniteHugeAndNegativeHitsNeverHeal) {
    platform::engine::LogCapture log;
    CombatBattle b;
    b.Start(1000);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float atk : {nan, inf, -inf, 3e38f, -3e38f, 5e9f}) {
        for (float factor : {1.0f, inf, nan}) {
            const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {2, 0, 0});
            DamageBuffer h = CombatBattle::Hit(b.Hero, atk, factor);
            h.Crit = 1;
            h.CritDamage = factor == 1.0f ? -2.0f : inf;  // a negative crit multiplier must not heal
            b.Queue(m, h);
            b.Frames(1);
            EXPECT_GE(b.Props(m).CurHp, 0);
            EXPECT_LE(b.Props(m).CurHp, 100);
        }
    }
    // An infinite hit kills.
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {2, 0, 0});
    b.Queue(m, CombatBattle::Hit(b.Hero, inf));
    b.Frames(1);
    EXPECT_EQ(b.Props(m).CurHp, 0);
}

}  // namespace
