/*
 * Checks how hits queued on a creature are turned into lost hit points, damage numbers, triggers,
 * effects and deaths. Each test starts a battle, makes a target, queues hits and runs a frame,
 * then reads the world and the frame log. Two tables cover most of it: one for the outcome of the
 * queued hits, one for how many random draws a hit uses. The order of draws matters because all
 * rolls share the global generator, so one draw more or less shifts every later result. The
 * remaining tests cover shields, kill credit, dead or missing participants and waiting for the
 * hero.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Buff/BuffAttachElement.h"
#include "battle/Buff/BuffProperties.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureRepelStart.h"
#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/EnterHitTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/ShieldBuffer.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;
using app::ESkillTrigger;

namespace {

// Joins the numbers of all frames from the given index on, in the order they appeared. As they
// come out one a frame, the caller has to run enough frames first.
std::vector<int32_t> Values(const std::vector<CombatBattle::FrameLog>& log, size_t from) {
    std::vector<int32_t> out;
    for (size_t i = from; i < log.size(); ++i)
        for (const auto& n : log[i].Numbers) out.push_back(n.Number);
    return out;
}

struct IntakeCase {
    std::string Name;
    int32_t Hp = 100;
    std::function<void(CombatBattle&, Entity target)> Setup;
    // The attacker is filled in by the test, because no hero exists yet when the table is built.
    std::vector<DamageBuffer> Hits;  // queued in this order; atk is the damage (no defence, no buffs)
    int32_t CurHp = 0;
    int32_t ExtraHp = 0;
    std::vector<int32_t> Numbers;  // as they come out, one a frame
    bool EnterHit = true;
    bool Dies = false;
    // Hits that are dropped or have no effect raise no OnHit, so this counts the hits that were
    // really taken.
    size_t OnHitTriggers = 1;
};

class IntakeTable : public ::testing::TestWithParam<IntakeCase> {};

TEST_P(IntakeTable, ResolvesTheQueuedHits) {
    const IntakeCase& c = GetParam();
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, c.Hp, {3, 0, 0});
    if (c.Setup) c.Setup(b, m);
    // Each hit is copied, since the table is const and the attacker still has to be set.
    for (DamageBuffer h : c.Hits) {
        h.Attacker = b.Hero;
        b.Queue(m, h);
    }
    // Index of the frame that resolves the hits; earlier frames of the start-up are left out of
    // the numbers and the kill count.
    const size_t first = b.Log.size();
    b.Frames(1);
    const auto& f = b.Log.back();
    auto& w = b.World();
    EXPECT_EQ(b.Props(m).CurHp, c.CurHp);
    EXPECT_EQ(b.Props(m).ExtraHp, c.ExtraHp);
    EXPECT_FALSE(w.IsBufferEnabled<DamageBuffer>(m));
    // The list has to be empty as well as disabled, or old hits would be resolved again when the
    // next one enables it.
    EXPECT_EQ(w.GetBuffer<DamageBuffer>(m).Length(), 0);
    EXPECT_EQ(w.IsComponentEnabled<EnterHitTag>(m), c.EnterHit);
    if (c.EnterHit) {
        EXPECT_EQ(w.GetComponent<EnterHitTag>(m).Attacker, b.Hero);
    }
    EXPECT_EQ(f.Raised.size(), c.Dies ? 1u : 0u);
    size_t onHit = 0;
    for (auto t : b.TriggersOf(m, f)) onHit += t == ESkillTrigger::OnHit;
    EXPECT_EQ(onHit, c.OnHitTriggers);
    // Gives the remaining numbers time to appear; with two hits the second shows a frame later.
    b.Frames(4);
    EXPECT_EQ(Values(b.Log, first), c.Numbers);
    // A kill is credited once, whatever else was queued.
    int kills = 0;
    for (size_t i = first; i < b.Log.size(); ++i)
        for (const auto& e : b.Log[i].Events)
            if (e.Type == UIEventToTS::OnKillMonster) kills += static_cast<int>(e.Param1);
    EXPECT_EQ(kills, c.Dies ? 1 : 0);
}

DamageBuffer H(float atk) { return CombatBattle::Hit(Entity::Null(), atk); }
// Changes a copy and returns it, so a special hit can be written inline in the table.
DamageBuffer With(DamageBuffer h, std::function<void(DamageBuffer&)> f) {
    f(h);
    return h;
}
void Shields(CombatBattle& b, Entity m, std::vector<int32_t> values) {
    auto list = b.World().GetBuffer<ShieldBuffer>(m);
    // Ids count up from 1 in list order, so the last value given is the newest shield and has the
    // highest id.
    int32_t id = 1;
    for (int32_t v : values) {
        ShieldBuffer s;
        s.Id = id++;
        s.Value = v;
        list.Add(s);
    }
}

// Hits are taken from the end of the list: 5 before 3, and the 20 kills before the 4 is reached.
// Extra hit points of 5 swallow a hit of 12 whole; the other 7 are not taken from CurHp. A shield
// of 10 likewise stops all of 25 and suppresses EnterHitTag, but a shield of 0 is skipped. An
// attack of 0.2 comes to 0 damage: the creature still reacts, yet no number is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntakeTable,
    ::testing::Values(
        IntakeCase{"LastQueuedFirst", 100, nullptr, {H(3), H(5)}, 92, 0, {5, 3}, true, false, 2},
        IntakeCase{"AKillDropsTheRest", 10, nullptr, {H(4), H(20)}, 0, 0, {20}, true, true, 1},
        IntakeCase{"ExtraHitPointsTakeTheHit",
                   100,
                   [](CombatBattle& b, Entity m) { b.Props(m).ExtraHp = 5; },
                   {H(12)},
                   100,
                   0,
                   {12}},
        IntakeCase{"ShieldTakesAllOfIt",
                   100,
                   [](CombatBattle& b, Entity m) { Shields(b, m, {30, 10}); },
                   {H(25)},
                   100,
                   0,
                   {25},
                   false},
        IntakeCase{"EmptyShieldIsPassedBy",
                   100,
                   [](CombatBattle& b, Entity m) { Shields(b, m, {0}); },
                   {H(25)},
                   75,
                   0,
                   {25}},
        IntakeCase{"ImmuneDieStaysAtZero",
                   10,
                   [](CombatBattle& b, Entity m) { b.AddBuff(m, app::BuffType::ImmuneDie, {}); },
                   {H(20)},
                   0,
                   0,
                   {20}},
        IntakeCase{"NoDamageFactorNoEffect", 100, nullptr, {CombatBattle::Hit(Entity::Null(), 10, 0)}, 100, 0, {},
                   false, false, 0},
        IntakeCase{"NoFormulaNoEffect", 100, nullptr,
                   {With(H(10), [](DamageBuffer& h) { h.DamageCalc = app::EDamageCalc::None; })}, 100, 0, {}, false,
                   false, 0},
        IntakeCase{"InvulnerableDropsAll", 100,
                   [](CombatBattle& b, Entity m) { b.World().SetComponentEnabled<DisableHurtTag>(m, true); },
                   {H(10)}, 100, 0, {}, false, false, 0},
        IntakeCase{"ZeroDamageShowsNothing", 100, nullptr, {H(0.2f)}, 100, 0, {}, true, false, 1}),
    [](const auto& info) { return info.param.Name; });

// Test hits deal their attack value: no defence, no buffs, no crit chance.
TEST(Creature_OnHitTest, AShieldedHitShowsTheShieldNumberAndBreaksOnlyTheNewestShield) {
    // Replaces the named system with a stub, so the requests meant for it can be read.
    CombatBattle b({"Creature_DataProcess"});
    std::vector<CreatureDataProcess> seen;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
    // The requests are copied while the frame runs, at the point where the replaced system would
    // have seen them.
    b.Stub("Creature_DataProcess")->Each = [&] {
        for (const auto& r : b.World().GetBuffer<CreatureDataProcess>(m)) seen.push_back(r);
    };
    Shields(b, m, {30, 10});
    DamageBuffer h = CombatBattle::Hit(b.Hero, 25);
    h.RepelForce = 2;
    h.HitEffectId = 7;
    h.HitSoundId = 8;
    b.Queue(m, h);
    b.Frames(1);
    auto shields = b.World().GetBuffer<ShieldBuffer>(m);
    EXPECT_EQ(shields[0].Value, 30);
    // 10 - 25 leaves -15, and the missing 15 are not charged to the older shield of 30. The broken
    // shield is still in the list; its removal is only requested, by its id 2.
    EXPECT_EQ(shields[1].Value, -15);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Type, ECreatureDataProcess::RemoveShield);
    EXPECT_EQ(seen[0].IntValue1, 2);
    // Knockback and OnHit still happen; no effect, no sound.
    EXPECT_TRUE(b.World().IsComponentEnabled<CreatureRepelStart>(m));
    EXPECT_EQ(b.Global().EffectCreateBuffer.Length(), 0);
    EXPECT_EQ(b.Global().PlaySoundBuffer.Length(), 0);
    ASSERT_EQ(b.Last().Numbers.size(), 1u);
    EXPECT_EQ(b.Last().Numbers[0].Color.x, 0.2f);  // cyan
}

TEST(Creature_OnHitTest, HitPointChangesKillCreditAndTriggersFollowTheHit) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Boss, ETeamId::Monster, 10, {3, 0, 0});
    DamageBuffer h = CombatBattle::Hit(b.Hero, 10);
    h.From = EDamageFrom::Buff;
    h.FromParam = 6;
    h.RepelForward = {0, 1, 0};
    h.HitEffectId = 5;
    b.Queue(m, h);
    b.Frames(1);
    const auto& f = b.Last();
    // The creature that was hit gets the change of hit points first and OnHit second, even though
    // the hit kills it.
    EXPECT_EQ(b.TriggersOf(m, f), (std::vector<ESkillTrigger>{ESkillTrigger::OnHpChanged, ESkillTrigger::OnHit}));
    EXPECT_EQ(b.TriggersOf(b.Hero, f),
              (std::vector<ESkillTrigger>{ESkillTrigger::KillEnemy, ESkillTrigger::KillEnemyViaBuff}));
    // The two lists checked above guarantee that these triggers exist, so the branches below
    // cannot be skipped unnoticed.
    for (const auto& [owner, t] : f.Triggers) {
        if (t.Type == ESkillTrigger::OnHpChanged) {
            EXPECT_EQ(t.IntValue1, 10);
            EXPECT_EQ(t.IntValue2, 0);
            EXPECT_FLOAT_EQ(t.FloatValue1, 1.0f);
        }
        if (t.Type == ESkillTrigger::KillEnemy) {
            EXPECT_EQ(t.Entity, m);
            EXPECT_EQ(t.IntValue1, 3);
            EXPECT_EQ(t.From, EDamageFrom::Buff);
        }
        // This trigger names the buff through FromParam, here 6, and leaves From at None, whereas
        // KillEnemy carries the source in From.
        if (t.Type == ESkillTrigger::KillEnemyViaBuff) {
            EXPECT_EQ(t.IntValue1, 6);
            EXPECT_EQ(t.From, EDamageFrom::None);
        }
    }
    // The direction of the killing hit is handed on to the death.
    EXPECT_EQ(b.World().GetComponent<EnterDieTag>(m).HitForward.y, 1.0f);
    ASSERT_EQ(f.Events.size(), 1u);
    EXPECT_EQ(f.Events[0].Param1, 1.0);
    EXPECT_EQ(f.Events[0].Param2, 1.0);
    ASSERT_EQ(f.Dps.size(), 1u);
    EXPECT_EQ(f.Dps[0].Damage, 10.0f);
    // Only the death effect: the hit effect plays on survivors.
    auto effects = b.Global().EffectCreateBuffer;
    ASSERT_EQ(effects.Length(), 1);
    // The death effect takes its resource from the hit's own effect id and has no parent, so it is
    // not attached to the dying creature.
    EXPECT_EQ(effects[0].ResourceId, 5);
    EXPECT_TRUE(effects[0].Parent.IsNull());
    EXPECT_EQ(effects[0].DelayDestroy, 2.0f);
}

// The global generator as the hit intake finds it and leaves it in each frame.
struct DrawBattle : CombatBattle {
    uint32_t Before = 0, After = 0;
    // Zero means not set, so a starting state of 0 cannot be forced.
    uint32_t Force = 0;  // when set, the state the intake starts from
    // The two stubbed systems run on either side of the hit intake, so the state seen by the first
    // and by the second encloses exactly the draws made in between. Both values are overwritten
    // each frame.
    DrawBattle() : CombatBattle({"Creature_DashStart", "Creature_RepelStart"}) {
        Stub("Creature_DashStart")->Each = [this] {
            auto g = Global();
            if (Force) g.Random->Value = Force;
            Before = g.Random->Value;
        };
        Stub("Creature_RepelStart")->Each = [this] { After = Global().Random->Value; };
    }
    // Replays a generator from the state before the intake and counts the steps until it reaches
    // the state after it. The count covers 0 to 15; -1 means that the state was not reached in
    // that range.
    int Steps() const {
        app::RandomSeed r{Before, 0};
        for (int i = 0; i < 16; ++i) {
            if (r.Value == After) return i;
            r.Step();
        }
        return -1;
    }
};

struct DrawCase {
    std::string Name;
    std::function<void(DrawBattle&, Entity target, DamageBuffer& hit)> Setup;
    // An ordinary hit uses two draws, even when its crit chance is 0.
    int Steps = 2;
    int32_t Number = 10;
    platform::engine::float4 Color{1, 1, 1, 1};
    bool IsMiss = false;
};

class DrawTable : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawTable, DrawsInTheFixedOrder) {
    const DrawCase& c = GetParam();
    DrawBattle b;
    b.Start();
    // 1000 hit points let the target survive each case, so no death takes part. Its Ice element
    // matters only to the case with an effective element.
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 1000, {3, 0, 0}, app::EElement::Ice);
    DamageBuffer h = CombatBattle::Hit(b.Hero, 10);
    if (c.Setup) c.Setup(b, m, h);
    b.Queue(m, h);
    b.Frames(1);
    EXPECT_EQ(b.Steps(), c.Steps);
    ASSERT_EQ(b.Last().Numbers.size(), 1u);
    const auto& n = b.Last().Numbers[0];
    EXPECT_EQ(n.Number, c.Number);
    EXPECT_EQ(n.IsMiss, c.IsMiss);
    EXPECT_EQ(n.Color.x, c.Color.x);
    EXPECT_EQ(n.Color.y, c.Color.y);
    EXPECT_EQ(n.Color.z, c.Color.z);
}

// TempData holds the chance and AddFactor the strength, so Chance(1, 3) is certain to happen.
BuffCommonData Chance(float temp, float factor) {
    BuffCommonData d;
    d.TempData = temp;
    d.AddFactor = factor;
    return d;
}

// The count shows which rolls are made. A crit adds a third draw for super crit, even if no such
// buff is present; without a crit that draw is skipped. A fatal hit is decided by the first draw
// and ends the rolling. A certain dodge costs one draw more than an ordinary hit and shows a miss
// with the number 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawTable,
    ::testing::Values(
        DrawCase{"CritChanceZeroStillDraws", nullptr, 2, 10},
        DrawCase{"CertainCrit", [](DrawBattle&, Entity, DamageBuffer& h) { h.Crit = 1; }, 3, 15, {1, 1, 0, 1}},
        DrawCase{"SuperCritAfterCrit",
                 [](DrawBattle& b, Entity, DamageBuffer& h) {
                     // The bonus of 1 is added to the crit factor: 10 * (1.5 + 1) = 25, against 15
                     // for a plain crit. The number of draws stays at 3.
                     h.Crit = 1;
                     b.AddBuff(b.Hero, app::BuffType::SuperCrit, Chance(1, 1));
                 },
                 3, 25, {1, 0.5f, 0, 1}},
        DrawCase{"NoSuperCritDrawWithoutCrit",
                 [](DrawBattle& b, Entity, DamageBuffer&) { b.AddBuff(b.Hero, app::BuffType::SuperCrit, Chance(1, 1)); },
                 2, 10},
        DrawCase{"Dodge", [](DrawBattle& b, Entity m, DamageBuffer&) { b.Props(m).Props.Dodge = 1; }, 3, 0,
                 {1, 1, 0, 1}, true},
        DrawCase{"FatalHitRollsNoCrit",
                 [](DrawBattle& b, Entity, DamageBuffer& h) {
                     // The crit is certain, yet it is never rolled: the number is 10 * 3 = 30,
                     // with no crit factor on top.
                     h.Crit = 1;
                     b.AddBuff(b.Hero, app::BuffType::FatalHit, Chance(1, 3));
                 },
                 1, 30, {1, 0.5f, 0, 1}},
        DrawCase{"MaxHpFormulaNeverCrits",
                 [](DrawBattle&, Entity, DamageBuffer& h) {
                     // 1 % of the target's 1000 hit points gives 10, the same number as an
                     // ordinary hit, so a crit would show at once.
                     h.Crit = 1;
                     h.DamageCalc = app::EDamageCalc::EnemyMaxHp;
                     h.DamageFactor = 0.01f;
                 },
                 1, 10},
        // A draw of exactly 0 without any fatal-hit chance is no fatal hit.
        DrawCase{"ZeroDrawWithoutFatalHit", [](DrawBattle& b, Entity, DamageBuffer&) { b.Force = 1; }, 2, 10},
        DrawCase{"EffectiveElement",
                 [](DrawBattle& b, Entity, DamageBuffer& h) {
                     // 7 * 1.5 is 10.5 and is shown as 10. The attached element brings two more
                     // draws than an ordinary hit.
                     h.SourceAtk = 7;
                     auto& p = b.World().GetComponent<CacheProperties>(b.Scene.Cache);
                     ElementConfig fire;
                     fire.Id = app::EElement::Fire;
                     fire.EffectiveElement = app::EElement::Ice;
                     fire.EffectiveDamageFactor = 1.5f;
                     p.ElementConfig = std::make_shared<const CacheElementConfig>(CacheElementConfig{{fire}});
                     BuffTag tag;
                     tag.BuffType = app::BuffType::AttachElement;
                     const Entity buff = b.World().CreateEntity(
                         tag, BuffAttachElement{1, static_cast<int32_t>(app::EElement::Fire), 0, 0, 0},
                         BuffProperties{});
                     b.World().GetBuffer<BuffEntities>(b.Hero).Add({buff});
                 },
                 4, 10}),
    [](const auto& info) { return info.param.Name; });

TEST(Creature_OnHitTest, HitsOnDyingOrDeadCreaturesAreDroppedAndCreditedOnce) {
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 10, {3, 0, 0});
    const Entity dead = b.Make(app::ECreatureType::Small, ETeamId::Monster, 10, {4, 0, 0});
    // The creature is marked dead with its 10 hit points intact, so an unchanged value proves that
    // the hit was dropped and not merely held at zero.
    b.World().SetComponentEnabled<InDeadTag>(dead, true);
    b.Queue(m, CombatBattle::Hit(b.Hero, 20));
    b.Queue(dead, CombatBattle::Hit(b.Hero, 20));
    b.Frames(1);
    // A tick queued in the kill frame, resolved in the next one.
    b.Queue(m, CombatBattle::Hit(b.Hero, 5));
    b.Frames(2);
    EXPECT_EQ(b.Props(dead).CurHp, 10);
    int kills = 0, raised = 0;
    for (const auto& f : b.Log) {
        for (const auto& e : f.Events) kills += static_cast<int>(e.Param1);
        raised += static_cast<int>(f.Raised.size());
    }
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(raised, 1);
    // The late hit was consumed; it does not stay queued on the dead creature.
    EXPECT_FALSE(b.World().IsBufferEnabled<DamageBuffer>(m));
}

TEST(Creature_OnHitTest, AGoneAttackerGetsNoKillCredit) {
    // Created before the battle, so warnings from the whole run are counted.
    platform::engine::LogCapture log;
    CombatBattle b;
    b.Start();
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 10, {3, 0, 0});
    const Entity killer = b.Make(app::ECreatureType::Small, ETeamId::Player, 10, {5, 0, 0});
    b.Props(m).CurHp = 0;  // any hit, even one of 0 damage, finishes it
    // The queued hit now names an entity that is gone. The target must still die, and looking up
    // its attacker must not log a warning.
    b.World().DestroyEntity(killer);
    b.Queue(m, CombatBattle::Hit(killer, 10));
    b.Frames(1);
    EXPECT_EQ(b.Last().Raised.size(), 1u);
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Warning), 0u);
}

TEST(Creature_OnHitTest, HitsWaitForTheHero) {
    CombatBattle b;
    // Runs a frame without calling Start, so there is no hero yet. The monster serves as its own
    // attacker below for the same reason.
    b.Frames(1);
    const Entity m = b.Make(app::ECreatureType::Small, ETeamId::Monster, 100, {3, 0, 0});
    b.Queue(m, CombatBattle::Hit(m, 10));
    b.Frames(2);
    EXPECT_EQ(b.Props(m).CurHp, 100);
    // The hit is kept and not thrown away, which is why it can still take effect once a hero
    // exists.
    EXPECT_EQ(b.World().GetBuffer<DamageBuffer>(m).Length(), 1);
    // An entity with LocalPlayerTag is enough to count as the hero; the waiting hit is then
    // resolved in the next frame.
    b.Hero = b.World().CreateEntity(LocalPlayerTag{1, 1});
    b.Frames(1);
    EXPECT_EQ(b.Props(m).CurHp, 90);  // now resolved
}

}  // namespace
