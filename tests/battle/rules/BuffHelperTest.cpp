/*
 * Checks how buff values are summed for a creature and turned into factors, ranges, intervals and
 * durations. Each test builds small worlds with RulesWorld, gives creatures buffs, takes the
 * lookups from r.L() and compares a BuffHelper result with a sum worked out by hand. The walk
 * tests follow a creature's own buffs and then those of its summoners, where influence, summon id,
 * movement and check fields decide which ones count. The plain tests cover queries that stop at
 * the creature itself. The scaler tests cover how a creature's own factor and its buffs combine,
 * including the results at zero and below.
 */
#include "battle/rules/BuffHelper.h"

#include <cmath>
#include <gtest/gtest.h>

#include "platform/engine/EngineLog.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {
namespace {

using app::BuffType;
using app::EInfluenceSummon;

// The value is multiplied by 1 + factor and a negative result becomes zero: 10 at 0.5 gives 15,
// while 10 at -3 would be -20 and gives 0.
TEST(BuffHelperCalcFactor, ScalesByOnePlusFactorAndStopsAtZero) {
    struct Case {
        float v, f, want;
    } cases[] = {{10, -1, 0}, {10, -3, 0}, {10, 0.5f, 15}, {10, 0, 10}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(BuffHelper::CalcFactor(c.v, c.f), c.want) << c.f;
    // Infinity times zero is NaN in floating point, so the zero has to come from testing the
    // factor and not from the product. A NaN factor must end as zero as well.
    EXPECT_EQ(BuffHelper::CalcFactor(INFINITY, -1), 0.0f);
    EXPECT_EQ(BuffHelper::CalcFactor(INFINITY, -2), 0.0f);
    EXPECT_EQ(BuffHelper::CalcFactor(5, NAN), 0.0f);
}

// The summon has id 7. It gets the All buff and the OnlySummons buff for 7, so 0.1 + 0.1 = 0.2;
// the one for 8 and the OnlySelf one miss it. The hero also reaches 0.2, but from All and
// OnlySelf, as OnlySummons buffs don't count for their owner.
TEST(BuffHelperWalk, SummonCountsTheBuffsOfItsSummonerThatReachIt) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
    r.Factor(hero, BuffType::Crit, 0.1f, EInfluenceSummon::All, 0);
    r.Factor(hero, BuffType::Crit, 0.1f, EInfluenceSummon::OnlySummons, 7);
    r.Factor(hero, BuffType::Crit, 0.1f, EInfluenceSummon::OnlySummons, 8);
    r.Factor(hero, BuffType::Crit, 0.1f, EInfluenceSummon::OnlySelf, 0);
    const auto l = r.L();
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(summon, BuffType::Crit, 0, 0, 0, false, l), 0.2f);
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(hero, BuffType::Crit, 0, 0, 0, false, l), 0.2f);
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(hero, BuffType::Dodge, 0, 0, 0, false, l), 0.0f);
}

// The hero's buffs reach the grandchild through the middle creature, so the id compared is 7, the
// middle one's, and not the grandchild's own 9. Only the 0.3 buff counts.
TEST(BuffHelperWalk, GrandparentBuffsAreFilteredByTheMiddleCreaturesId) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto middle = r.Creature(app::ECreatureType::Servant, hero, 7);
    const auto grandchild = r.Creature(app::ECreatureType::Small, middle, 9);
    r.Factor(hero, BuffType::Crit, 0.3f, EInfluenceSummon::OnlySummons, 7);
    r.Factor(hero, BuffType::Crit, 0.5f, EInfluenceSummon::OnlySummons, 9);
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(grandchild, BuffType::Crit, 0, 0, 0, false, r.L()), 0.3f);
}

// The hero owns the OnlyMove buff, so the hero's movement decides even when the summon is asked. A
// moving summon under a standing hero gets 0; the reverse gets 0.4. The lookups taken beforehand
// see both changes.
TEST(BuffHelperWalk, MoveConditionFollowsTheBuffOwner) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
    r.Buff(hero, BuffType::Crit, BuffCommonData{.AddFactor = 0.4f}, EInfluenceSummon::All, 0,
           app::EBuffMoveStatus::OnlyMove);
    const auto l = r.L();
    r.Props(summon).InMoveCopy = true;
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(summon, BuffType::Crit, 0, 0, 0, false, l), 0.0f);
    r.Props(hero).InMoveCopy = true;
    r.Props(summon).InMoveCopy = false;
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(summon, BuffType::Crit, 0, 0, 0, false, l), 0.4f);
}

// A bound of 0 means no bound. At exactly the minimum, 0.5, GetBuffAddFactor counts the buff and
// GetBuffFactorAndValue doesn't; at exactly the maximum both do. Code that swaps one sum for the
// other changes the result at that edge.
TEST(BuffHelperWalk, WindowBoundsDifferBetweenTheTwoSums) {
    struct Case {
        float min, max, check;
        bool addFactor, factorAndValue;
    } cases[] = {
        {0.5f, 0, 0.5f, true, false},
        {0.5f, 0, 0.49f, false, false},
        {0, 0.5f, 0.5f, true, true},
        {0, 0.5f, 0.51f, false, false},
    };
    for (const Case& c : cases) {
        RulesWorld r;
        const auto e = r.Creature();
        r.Buff(e, BuffType::FatalHit,
               BuffCommonData{.AddFactor = 1, .CheckFloatMin = c.min, .CheckFloatMax = c.max});
        const auto l = r.L();
        // The buff adds 1, so a sum above zero shows that it passed the window.
        EXPECT_EQ(BuffHelper::GetBuffAddFactor(e, BuffType::FatalHit, 0, 0, c.check, false, l) > 0, c.addFactor);
        EXPECT_EQ(BuffHelper::GetBuffFactorAndValue(e, BuffType::FatalHit, 0, 0, c.check, false, l).Factor > 0,
                  c.factorAndValue);
    }
}

// The shares 1, 2 and 4 make every sum tell which buffs passed. With 5, 6 and false the first two
// count, giving 3; with true the third joins for 7; with 1 and 6 only the second is left. A check
// field of 0 or false accepts whatever is asked.
TEST(BuffHelperWalk, IntAndBoolFiltersPassOnZero) {
    RulesWorld r;
    const auto e = r.Creature();
    r.Buff(e, BuffType::BulletDamage, BuffCommonData{.AddFactor = 1, .CheckInt1 = 5});
    r.Buff(e, BuffType::BulletDamage, BuffCommonData{.AddFactor = 2, .CheckInt2 = 6});
    r.Buff(e, BuffType::BulletDamage, BuffCommonData{.AddFactor = 4, .CheckBool1 = true});
    const auto l = r.L();
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(e, BuffType::BulletDamage, 5, 6, 0, false, l), 3);
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(e, BuffType::BulletDamage, 5, 6, 0, true, l), 7);
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(e, BuffType::BulletDamage, 1, 6, 0, false, l), 2);
}

// The factor is 0 on purpose: the answer depends on a reaching buff being there, not on its value.
// The summon has no buffs of its own, so a true can only come from the hero.
TEST(BuffHelperWalk, GetHasBuffAsksTheChainForReachingBuffsOnly) {
    struct Case {
        EInfluenceSummon influence;
        bool want;
    } cases[] = {{EInfluenceSummon::All, true}, {EInfluenceSummon::OnlySummons, true},
                 {EInfluenceSummon::OnlySelf, false}};
    for (const Case& c : cases) {
        RulesWorld r;
        const auto hero = r.Creature(app::ECreatureType::Character);
        const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
        r.Factor(hero, BuffType::Invincible, 0, c.influence);
        EXPECT_EQ(BuffHelper::GetHasBuff(summon, BuffType::Invincible, 0, r.L()), c.want);
    }
}

// The share is percent / TempData x AddFactor: 0.5 / 0.1 x 0.02 = 0.1. A limit of 0.05 cuts that
// to 0.05, and a limit of 0 means no cap. TempData is the divisor, so 0 gives no share and logs an
// error.
TEST(BuffHelperWalk, TempPercentCapsEachShareAndLogsAZeroDivisor) {
    struct Case {
        float temp, maxLimit, want;
        bool logs;
    } cases[] = {{0.1f, 0.05f, 0.05f, false}, {0.1f, 0, 0.1f, false}, {0, 0.05f, 0, true}};
    for (const Case& c : cases) {
        RulesWorld r;
        const auto e = r.Creature();
        r.Buff(e, BuffType::DamageBySelfHp, BuffCommonData{.MaxLimit = c.maxLimit, .AddFactor = 0.02f, .TempData = c.temp});
        platform::engine::LogCapture log;
        EXPECT_NEAR(BuffHelper::GetBuffFactorByTempPercent(BuffType::DamageBySelfHp, 0.5f, e, r.L()), c.want, 1e-6);
        // Compared with the expected flag, so the two valid cases also prove that no such error
        // was logged.
        EXPECT_EQ(log.Contains(platform::engine::LogLevel::Error, "GetBuffFactorByTempPercent error， TempData 不能为0"),
                  c.logs);
    }
}

// The hero's buff is created first, yet the summon's 10 must come before the hero's 30: the order
// follows the walk, not creation. The entry with 20 drops out because its CheckInt3 of 4 doesn't
// match the 0 asked for.
TEST(BuffHelperWalk, ListsPutOwnEntriesBeforeTheChainsAndAppendOnlyEnabledIds) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
    r.Buff(hero, BuffType::ReplaceSkill, BuffCommonData{.AttachInt = 30}, EInfluenceSummon::All);
    r.Buff(summon, BuffType::ReplaceSkill, BuffCommonData{.AttachInt = 10});
    r.Buff(summon, BuffType::ReplaceSkill, BuffCommonData{.CheckInt3 = 4, .AttachInt = 20});
    IdList ids;
    BuffHelper::GetBuffAttachInt(summon, BuffType::ReplaceSkill, 0, 0, 0, r.L(), ids);
    ASSERT_EQ(ids.Length(), 2u);
    EXPECT_EQ(ids[0], 10);
    EXPECT_EQ(ids[1], 30);

    // These two buffs are put together by hand, with just a tag and an id component. From the
    // first, the zeros and the -1 are skipped and 5 and 6 remain. The second holds a 9, but its id
    // component is disabled, so it adds nothing.
    const auto b1 = r.W.CreateEntity();
    r.W.AddComponent(b1, BuffTag{1, BuffType::AppendBuffToBullet});
    r.W.AddComponent(b1, BuffAppendRandomIds{0, 0, 5, 0, 6, -1});
    const auto b2 = r.W.CreateEntity();
    r.W.AddComponent(b2, BuffTag{2, BuffType::AppendBuffToBullet});
    r.W.AddComponent(b2, BuffAppendRandomIds{0, 0, 9, 0, 0, 0});
    r.W.SetComponentEnabled<BuffAppendRandomIds>(b2, false);
    r.W.GetBuffer<BuffEntities>(summon).Add({b1});
    r.W.GetBuffer<BuffEntities>(summon).Add({b2});
    // The list is reused, so it is emptied to let the length below count the second query alone.
    ids.Clear();
    BuffHelper::GetAppendBuffList(summon, BuffType::AppendBuffToBullet, 0, 0, r.L(), ids);
    ASSERT_EQ(ids.Length(), 2u);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 6);
}

// Forty matching buffs on one creature must all come back, in order, so the last index, 39, holds
// 40.
TEST(BuffHelperWalk, LongListsSpillInsteadOfLosingEntries) {
    RulesWorld r;
    const auto e = r.Creature();
    for (int32_t i = 1; i <= 40; ++i) r.Buff(e, BuffType::BindSkill, BuffCommonData{.AttachInt = i});
    IdList ids;
    BuffHelper::GetBuffAttachInt(e, BuffType::BindSkill, 0, 0, 0, r.L(), ids);
    ASSERT_EQ(ids.Length(), 40u);
    EXPECT_EQ(ids[39], 40);
}

// Each creature is the other's summoner, so a walk that just followed parents would not end. The
// test asks only for a sum above zero, which leaves open how often the buff is counted before the
// walk stops.
TEST(BuffHelperWalk, ALoopingSummonChainEnds) {
    RulesWorld r;
    const auto a = r.Creature();
    const auto b = r.Creature(app::ECreatureType::Small, a, 1);
    r.Props(a).SummonParent = b;
    r.Factor(a, BuffType::Crit, 0.1f, EInfluenceSummon::All);
    EXPECT_GT(BuffHelper::GetBuffAddFactor(b, BuffType::Crit, 0, 0, 0, false, r.L()), 0.0f);
}

// The hero's Curse has influence All, yet neither the type query nor the id query finds it on the
// summon. These queries don't follow the chain, unlike GetHasBuff above.
TEST(BuffHelperPlain, TestsLookAtOwnBuffsOnly) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
    r.Buff(hero, BuffType::Curse, {}, EInfluenceSummon::All, 0, app::EBuffMoveStatus::None, 44);
    const auto b = r.Buff(summon, BuffType::Freeze, {}, EInfluenceSummon::OnlySelf, 0, app::EBuffMoveStatus::None, 12);
    // The layer count comes from the buff's own properties, and an id that isn't held gives 0
    // instead of an error.
    r.W.GetComponent<BuffProperties>(b).Layer = 3;
    r.W.GetComponent<BuffFreeze>(b).Enable = true;
    const auto l = r.L();
    EXPECT_FALSE(BuffHelper::CheckHasBuffType(BuffType::Curse, summon, l));
    EXPECT_TRUE(BuffHelper::CheckHasBuffType(BuffType::Curse, hero, l));
    EXPECT_TRUE(BuffHelper::CheckHasBuffId(12, summon, l));
    EXPECT_FALSE(BuffHelper::CheckHasBuffId(44, summon, l));
    EXPECT_EQ(BuffHelper::GetBuffLayerCount(12, summon, l), 3);
    EXPECT_EQ(BuffHelper::GetBuffLayerCount(99, summon, l), 0);
    EXPECT_EQ(BuffHelper::CheckHasFreeze(summon, l), 1);
    EXPECT_EQ(BuffHelper::CheckHasFreeze(hero, l), 0);
}

// Works through three scalers on one creature whose factors are changed between calls. The same
// lookups are kept throughout and see each change.
TEST(BuffHelperScalers, IntervalRangeAndDuration) {
    RulesWorld r;
    const auto e = r.Creature();
    const auto l = r.L();
    r.Props(e).Props.DmgIntervalFactor = 1;
    // A higher factor shortens the interval: 0.5 / (1 + 1) = 0.25.
    EXPECT_FLOAT_EQ(BuffHelper::CalcDamageInterval(0.5f, e, l), 0.25f);
    // At -1 the divisor is zero and the interval becomes infinite, so a caller has to cope with
    // infinity. A base interval of 0 must give infinity too.
    r.Props(e).Props.DmgIntervalFactor = -1;
    EXPECT_TRUE(std::isinf(BuffHelper::CalcDamageInterval(0.5f, e, l)));
    EXPECT_TRUE(std::isinf(BuffHelper::CalcDamageInterval(0.0f, e, l)));  // never 0 x inf
    r.Props(e).Props.DmgIntervalFactor = 0;
    // A buff sum of -1.5 takes the divisor below zero. That also gives infinity and not a negative
    // interval.
    r.Factor(e, BuffType::DmgInterval, -1.5f);
    EXPECT_TRUE(std::isinf(BuffHelper::CalcDamageInterval(0.5f, e, l)));

    r.Props(e).Props.AtkRangeFactor = 0.5f;
    r.Factor(e, BuffType::AtkRange, 1.0f);
    float total = -1;
    // The creature's own factor and its buff sum are applied one after the other: 2 x 1.5 x 2 = 6.
    // The reported total is their plain sum, 0.5 + 1 = 1.5, so it can't be used to rebuild the
    // result.
    EXPECT_FLOAT_EQ(BuffHelper::CalcAtkRange(2, e, l, total), 6);
    EXPECT_FLOAT_EQ(total, 1.5f);
    // An entity without creature data leaves the value as it is. The total still holds 1.5 from
    // the call before, so it has to be overwritten with 0.
    EXPECT_FLOAT_EQ(BuffHelper::CalcAtkRange(2, r.Empty, l, total), 2);
    EXPECT_EQ(total, 0);

    r.Props(e).Props.ContTimeFactor = 1;
    r.Factor(e, BuffType::ContTime, 0.5f);
    // Durations multiply in the same way: 2 x 2 x 1.5 = 6. The global entity is no creature, so
    // its 2 stays 2.
    EXPECT_FLOAT_EQ(BuffHelper::CalcContTime(2, e, l), 6);
    EXPECT_FLOAT_EQ(BuffHelper::CalcContTime(2, r.Global, l), 2);
}

// Taking the factors once and applying them to many values has to give the same result as
// CalcAtkRange for each value. The comparison is exact, so both paths must do the same arithmetic
// in the same order.
TEST(BuffHelperScalers, RangeInTwoStepsIsCalcAtkRange) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
    r.Props(hero).Props.AtkRangeFactor = 0.25f;
    r.Props(summon).Props.AtkRangeFactor = -0.5f;
    r.Factor(hero, BuffType::AtkRange, 0.7f);
    r.Factor(hero, BuffType::AtkRange, 0.3f, EInfluenceSummon::OnlySummons, 7);
    r.Factor(summon, BuffType::AtkRange, -0.9f);
    const auto l = r.L();
    for (const auto e : {hero, summon, r.Empty}) {
        const BuffHelper::AtkRangeFactors f = BuffHelper::GetAtkRangeFactors(e, l);
        for (const float v : {0.0f, 1.0f, 2.5f, -3.0f, INFINITY}) {
            float total = 0;
            const float want = BuffHelper::CalcAtkRange(v, e, l, total);
            const float got = BuffHelper::ApplyAtkRange(v, f);
            // NaN never equals itself, so two NaN results need their own branch to count as
            // agreement.
            EXPECT_TRUE(got == want || (std::isnan(got) && std::isnan(want))) << v;
        }
    }
}

// One walk that collects two buff types must match two separate walks bit for bit. Each type
// therefore has to be added up in the same order as in its own walk, since a different grouping of
// 1e7 and 1e-8 would round differently.
TEST(BuffHelperWalk, TwoTypesInOneWalkSumAsTwoWalks) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
    // Sums whose order shows in the last bit, on both levels, with filters of every kind.
    const float shares[] = {0.1f, 1e-8f, 0.3f, 1e7f, -0.7f, 3e-9f};
    int32_t i = 0;
    for (const auto owner : {summon, hero}) {
        for (const float v : shares) {
            // The counter runs on from the summon to the hero, 0 to 11, so the types and filters
            // fall differently on the two. Ice takes 0, 3, 6 and 9; the shield check takes 1, 5
            // and 9; CheckInt1 is set at 4 and 9, where the 0 asked for doesn't match.
            const BuffType type = i % 3 == 0 ? BuffType::Ice : BuffType::MoveSpeed;
            BuffCommonData d{.AddFactor = v, .AddValue = v * 3, .TempData = v * 5};
            d.CheckBool1 = i % 4 == 1;
            d.CheckInt1 = i % 5 == 4 ? 3 : 0;
            r.Buff(owner, type, d, i % 2 ? EInfluenceSummon::All : EInfluenceSummon::OnlySummons, i % 6 == 5 ? 8 : 0);
            // An unrelated type between the others: if its 9 leaked into either sum, the
            // comparison would fail.
            r.Buff(owner, BuffType::Crit, BuffCommonData{.AddFactor = 9});
            ++i;
        }
    }
    const auto l = r.L();
    for (const auto e : {hero, summon, r.Empty}) {
        // Both shield states are needed, since buffs with CheckBool1 count only when it is true.
        for (const bool shield : {false, true}) {
            BuffHelper::FactorAndValue move, ice;
            BuffHelper::GetTwoBuffFactorAndValue(e, BuffType::MoveSpeed, BuffType::Ice, shield, l, move, ice);
            const auto wantMove = BuffHelper::GetBuffFactorAndValue(e, BuffType::MoveSpeed, 0, 0, 0, shield, l);
            const auto wantIce = BuffHelper::GetBuffFactorAndValue(e, BuffType::Ice, 0, 0, 0, shield, l);
            EXPECT_EQ(move.Factor, wantMove.Factor);
            EXPECT_EQ(move.Value, wantMove.Value);
            EXPECT_EQ(move.Temp, wantMove.Temp);
            EXPECT_EQ(ice.Factor, wantIce.Factor);
            EXPECT_EQ(ice.Value, wantIce.Value);
            EXPECT_EQ(ice.Temp, wantIce.Temp);
        }
    }
    BuffHelper::FactorAndValue move, ice;
    BuffHelper::GetTwoBuffFactorAndValue(summon, BuffType::MoveSpeed, BuffType::Ice, true, l, move, ice);
    // Guards the comparisons above, which would also hold if both ways found nothing at all.
    EXPECT_NE(move.Factor, 0);
    EXPECT_NE(ice.Factor, 0);
}

// The attacker's buffs depend on what the target carries, so the same hit gives 0 before the
// target has a Curse and 0.75 after it. CheckInt1 names the buff type needed, CheckInt2 a bullet
// id and CheckInt3 a bullet class.
TEST(BuffHelperEnemyBuffs, CountOnlyAgainstTargetsCarryingTheBuffType) {
    RulesWorld r;
    r.BulletRows = {BulletConfig{.Id = 50, .ClassId = 4}};
    // The rows have to be published before r.C() is taken, because the class of bullet 50 is found
    // through them.
    r.PublishRows();
    const auto attacker = r.Creature();
    const auto target = r.Creature();
    r.Buff(attacker, BuffType::DamageByEnemyBuff, BuffCommonData{.AddFactor = 0.5f, .CheckInt1 = 10});
    r.Buff(attacker, BuffType::DamageByEnemyBuff, BuffCommonData{.AddFactor = 0.25f, .CheckInt1 = 10, .CheckInt2 = 50});
    r.Buff(attacker, BuffType::DamageByEnemyBuff, BuffCommonData{.AddFactor = 1, .CheckInt1 = 10, .CheckInt3 = 5});
    const auto l = r.L();
    const auto cache = r.C();
    EXPECT_FLOAT_EQ(BuffHelper::GetDamageByEnemyBuffFactor(EDamageFrom::Bullet, 50, attacker, target, cache, l), 0);
    r.Buff(target, BuffType::Curse);
    // Bullet 50 is of class 4, so the buff for class 5 stays out: 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(BuffHelper::GetDamageByEnemyBuffFactor(EDamageFrom::Bullet, 50, attacker, target, cache, l), 0.75f);
    // A collision is no bullet, so the buffs that ask for a bullet id or class don't count, even
    // though 50 is passed again.
    EXPECT_FLOAT_EQ(BuffHelper::GetDamageByEnemyBuffFactor(EDamageFrom::Collision, 50, attacker, target, cache, l), 0.5f);
    // A bullet without a row passes the class filter.
    EXPECT_FLOAT_EQ(BuffHelper::GetDamageByEnemyBuffFactor(EDamageFrom::Bullet, 77, attacker, target, cache, l), 1.5f);
}

}  // namespace
}  // namespace battle::test
