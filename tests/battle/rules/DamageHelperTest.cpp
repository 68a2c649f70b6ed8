/*
 * Follows one hit through DamageHelper::CalcDamage: base damage by kind, defence, the attacker's
 * bonuses, then the target's hurt and reduction factors. Each test changes a few properties or
 * buffs on a hit creature and an attacker and compares the final number, with the logged errors
 * where the value falls to 0 or below. The bracketed numbers in the log texts tell at which step
 * that happened. The last test covers the separate rule for who may be hit.
 */
#include "battle/rules/DamageHelper.h"

#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {
namespace {

using app::BuffType;
using app::EDamageCalc;
using platform::engine::LogLevel;

struct Damage : ::testing::Test {
    RulesWorld r;
    platform::ecs::Entity hit, attacker;
    // The row for bullet 50 is published before any calculation, since CalcDamage receives the
    // cache through r.C().
    void SetUp() override {
        r.BulletRows = {BulletConfig{.Id = 50, .ClassId = 4}};
        r.PublishRows();
        hit = r.Creature();
        attacker = r.Creature(app::ECreatureType::Character);
    }
    float Calc(EDamageCalc calc, float factor, float atk, int32_t level = 1, bool* canCrit = nullptr,
               EDamageFrom from = EDamageFrom::Collision, int32_t fromParam = 0) {
        // Starts true so that a false in canCrit can only come from CalcDamage.
        bool crit = true;
        const float v = DamageHelper::CalcDamage(level, from, fromParam, hit, attacker, calc, r.G(), factor, atk, r.C(),
                                                 r.L(), crit);
        if (canCrit) *canCrit = crit;
        return v;
    }
};

// The base is 100 x 1.5 = 150, less a defence of 200 is -50. The log holds that raw value while
// the caller gets the floor of 1.
TEST_F(Damage, DefenceBelowOneBecomesOneAndLogs) {
    r.Props(hit).Props.Def = 200;
    platform::engine::LogCapture log;
    EXPECT_FLOAT_EQ(Calc(EDamageCalc::RoleDamage, 1.5f, 100), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[3] 伤害0, from RoleDamage, damage:-50  def:200"));
}

// Up to level 10 the attack counts in full; from 11 on it is multiplied by level / 10, so 11 gives
// 110 and 25 gives 250. Level 0 is treated like level 1 and does not give 0.
TEST_F(Damage, LevelScalesTheAttackFromLevelEleven) {
    struct Case {
        int32_t level;
        float want;
    } cases[] = {{0, 100}, {1, 100}, {10, 100}, {11, 110}, {25, 250}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Calc(EDamageCalc::RoleDamageLevel, 1, 100, c.level), c.want) << c.level;
}

// The damage is 2000 x 0.05 = 100, taken from the target's maximum. An attack of 0 is still logged
// as an error at the start, yet the calculation goes on.
TEST_F(Damage, EnemyMaxHpIgnoresTheAttackAndNeverCrits) {
    r.Props(hit).MaxHp = 2000;
    bool canCrit = true;
    platform::engine::LogCapture log;
    EXPECT_FLOAT_EQ(Calc(EDamageCalc::EnemyMaxHp, 0.05f, 0, 1, &canCrit), 100);
    EXPECT_FALSE(canCrit);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "[#] 伤害0, from Start sourceAtk:0 damageFac:0.05 from:Collision fromParam:0"));
}

// The base is 10 x 2 = 20 and the defence of 1000 is not subtracted. A negative base of -20 is
// returned as it is, without the floor of 1 that known kinds get after defence.
TEST_F(Damage, UnknownKindsUseTheBaseAndStopWhenItIsNotPositive) {
    r.Props(hit).Props.Def = 1000;
    EXPECT_FLOAT_EQ(Calc(static_cast<EDamageCalc>(7), 2, 10), 20);
    EXPECT_FLOAT_EQ(Calc(static_cast<EDamageCalc>(7), -2, 10), -20);
}

TEST_F(Damage, ReductionReachingOneLeavesExactlyOne) {
    struct Case {
        float reduce, want;
    } cases[] = {{1, 1}, {0.5f, 500}, {0.7f, 300}};
    for (const Case& c : cases) {
        r.Props(hit).Props.ReduceFactor = c.reduce;
        EXPECT_NEAR(Calc(EDamageCalc::RoleDamage, 1, 1000), c.want, 1e-3) << c.reduce;
    }
    // The property and the buff add up, 0.5 + 0.5 = 1, which leaves 1 however large the hit.
    // Multiplying the remaining halves would have left a quarter of 1e9.
    r.Props(hit).Props.ReduceFactor = 0.5f;
    r.Factor(hit, BuffType::ReduceDamage, 0.5f);
    EXPECT_FLOAT_EQ(Calc(EDamageCalc::RoleDamage, 1, 1e9f), 1);
}

// CheckInt1 2 lets the buff through for a Boss but not for an Elite. The bonuses are summed before
// they multiply: 100 x (1 + 0.5 + 1) = 250, not 100 x 1.5 x 2 = 300.
TEST_F(Damage, DamageBuffsFilterOnTheTargetClass) {
    r.Buff(attacker, BuffType::Damage, BuffCommonData{.AddFactor = 1, .CheckInt1 = 2});
    r.Props(attacker).Props.DamageFactor = 0.5f;
    r.Props(hit).Type = app::ECreatureType::Elite;
    EXPECT_FLOAT_EQ(Calc(EDamageCalc::RoleDamage, 1, 100), 150);
    r.Props(hit).Type = app::ECreatureType::Boss;
    EXPECT_FLOAT_EQ(Calc(EDamageCalc::RoleDamage, 1, 100), 250);
}

// 100 x (1 - 1) = 0 is passed on without a floor, and the reduction step logs it a second time.
// With ReduceFactor 1 that step returns its fixed 1 even though 0 came in.
TEST_F(Damage, HurtFactorOfMinusOneLogsTwelveAndThirteen) {
    r.Factor(hit, BuffType::HurtFactor, -1);
    platform::engine::LogCapture log;
    EXPECT_FLOAT_EQ(Calc(EDamageCalc::RoleDamage, 1, 100), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[12] 伤害0, from HurtFactor, addFactor:-1 source:0"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[13] 伤害0, from ReduceDamage, reduceFactor:0 source:0"));
    r.Props(hit).Props.ReduceFactor = 1;
    EXPECT_FLOAT_EQ(Calc(EDamageCalc::RoleDamage, 1, 100), 1);
}

// The speed is set on the hero alone and the buff on the servant alone, so 200 comes out only if
// each is read from the right creature.
TEST_F(Damage, ServantSpeedComesFromItsHeroAndBuffsFromItself) {
    const auto servant = r.Creature(app::ECreatureType::Servant, attacker, 7);
    r.W.GetComponent<CreatureMove>(attacker).MoveSpeedSource = 5;
    r.Props(attacker).Props.SpeedFac = 0.5f;
    r.Buff(servant, BuffType::DamageBySelfMoveSpeed, BuffCommonData{.AddFactor = 1, .TempData = 0.5f});
    bool crit = true;
    const float v = DamageHelper::CalcDamage(1, EDamageFrom::Collision, 0, hit, servant, EDamageCalc::RoleDamage, r.G(),
                                             1, 100, r.C(), r.L(), crit);
    EXPECT_FLOAT_EQ(v, 200);  // speed factor 0.5 / 0.5 x 1 = +100 %
}

TEST_F(Damage, SlowedTargetsSelfHpAndBulletBuffs) {
    r.W.GetComponent<CreatureMove>(hit).MoveSpeedSource = 5;
    r.Props(hit).Props.SpeedFac = -0.5f;
    r.Buff(attacker, BuffType::DamageByEnemyMoveSpeed, BuffCommonData{.AddFactor = -1, .TempData = 1});
    EXPECT_FLOAT_EQ(Calc(EDamageCalc::RoleDamage, 1, 100), 150);  // -0.5 / 1 x -1 = +50 %

    // A second world, so the slowed target and the speed buff above cannot add to these results.
    RulesWorld w;
    w.BulletRows = {BulletConfig{.Id = 50, .ClassId = 4}};
    w.PublishRows();
    const auto h = w.Creature();
    const auto a = w.Creature();
    w.Props(a).CurHp = 2000;  // above its maximum: no hit-point share
    w.Buff(a, BuffType::DamageBySelfHp, BuffCommonData{.AddFactor = 1, .TempData = 1});
    // From bullet 50 the factor doubles the hit to 200, and AddValue 5 does not appear in the
    // result. The later calls come from a collision, where this buff drops out.
    w.Buff(a, BuffType::BulletDamage, BuffCommonData{.AddFactor = 1, .AddValue = 5, .CheckInt1 = 50});
    bool crit = true;
    EXPECT_FLOAT_EQ(DamageHelper::CalcDamage(1, EDamageFrom::Bullet, 50, h, a, EDamageCalc::RoleDamage, w.G(), 1, 100,
                                             w.C(), w.L(), crit),
                    200);
    // The share is now one half, so 100 x (1 + 0.5) = 150.
    w.Props(a).CurHp = 500;
    EXPECT_FLOAT_EQ(DamageHelper::CalcDamage(1, EDamageFrom::Collision, 0, h, a, EDamageCalc::RoleDamage, w.G(), 1,
                                             100, w.C(), w.L(), crit),
                    150);
    w.Props(a).MaxHp = 0;
    w.Props(a).CurHp = 0;  // no share without a maximum, never a division by 0
    EXPECT_FLOAT_EQ(DamageHelper::CalcDamage(1, EDamageFrom::Collision, 0, h, a, EDamageCalc::RoleDamage, w.G(), 1,
                                             100, w.C(), w.L(), crit),
                    100);
}

// The Global entity exists but is no creature, and is reported as null. The crit flag goes in as
// false and comes back true, so it is set before the early return.
TEST_F(Damage, MissingCreaturesGiveZero) {
    platform::engine::LogCapture log;
    bool crit = false;
    EXPECT_EQ(DamageHelper::CalcDamage(1, EDamageFrom::None, 0, r.Global, attacker, EDamageCalc::RoleDamage, r.G(), 1,
                                       1, r.C(), r.L(), crit),
              0);
    EXPECT_TRUE(crit);
    EXPECT_EQ(DamageHelper::CalcDamage(1, EDamageFrom::None, 0, hit, r.Global, EDamageCalc::RoleDamage, r.G(), 1, 1,
                                       r.C(), r.L(), crit),
              0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "calc damage error, hitEntity is null"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "calc damage error, attacker is null"));
}

// The attacker is a on the Player team. EnemyAndTeam takes a teammate but not the attacker itself,
// while All takes the attacker too.
TEST(DamageHelperHitRule, AcceptsByRule) {
    const platform::ecs::Entity a{1, 1}, b{2, 1};
    struct Case {
        app::EHitRule rule;
        platform::ecs::Entity hit;
        ETeamId team;
        bool want;
    } cases[] = {{app::EHitRule::Enemy, b, ETeamId::Monster, true},   {app::EHitRule::Enemy, b, ETeamId::Player, false},
                 {app::EHitRule::EnemyAndTeam, a, ETeamId::Monster, false}, {app::EHitRule::EnemyAndTeam, b, ETeamId::Player, true},
                 {app::EHitRule::All, a, ETeamId::Player, true},       {app::EHitRule::SelfAndTeam, b, ETeamId::Player, true},
                 {app::EHitRule::SelfAndTeam, b, ETeamId::Monster, false}};
    for (const Case& c : cases)
        EXPECT_EQ(DamageHelper::CheckHitRule(c.rule, a, ETeamId::Player, c.hit, c.team), c.want);
}

}  // namespace
}  // namespace battle::test
