/*
 * Checks how a buff's config row is turned into the common data record that buff types share. The
 * type selects a family, and the family decides which parameter goes into which field and whether
 * it is cut to an integer. One test compares whole records for a sample of types, one walks the
 * type numbers to see which have a family, and one covers the wind type, whose values are drawn at
 * random.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/Buff/BuffCommonDataFamily.h"

using namespace battle;
using app::BuffType;

namespace {

// Missing parameters become 0 and anything past the eighth is dropped, so a case lists only the
// values it needs.
BuffConfig Row(BuffType type, std::vector<double> p) {
    BuffConfig r;
    r.BuffType = type;
    p.resize(8, 0);
    r.Param1 = p[0];
    r.Param2 = p[1];
    r.Param3 = p[2];
    r.Param4 = p[3];
    r.Param5 = p[4];
    r.Param6 = p[5];
    r.Param7 = p[6];
    r.Param8 = p[7];
    return r;
}

struct Case {
    BuffType Type;
    std::vector<double> Params;
    // The whole expected record, zeros included, so a parameter that lands in an extra field fails
    // as well.
    BuffCommonData Want;
};

// Distinct parameters, fractional where a truncation must show.
const std::vector<double> P = {1.5, 2.7, 3.9, 4.2, 5.8, 6.1, 7.0, 8.0};

// Arguments follow the member order of BuffCommonData, since the braces fill it by position.
BuffCommonData D(float maxLimit, float addFactor, float addValue, int32_t c1, int32_t c2, int32_t c3, bool b,
                 float fmin, float fmax, int32_t attach, float temp) {
    return {maxLimit, addFactor, addValue, c1, c2, c3, b, fmin, fmax, attach, temp};
}

TEST(BuffCommonDataFamilyTest, EachFamilyMapsTheRowParameters) {
    // The same field can be fractional in one family and whole in another: AddValue takes 2.7 for
    // MoveSpeed but 2 for ShieldContTime. Ice and ReturnDamage have rows of their own to exercise
    // the flag and, for Ice, a negative factor. Invincible and PreBleed use no parameter and must
    // leave all fields zero.
    const std::vector<Case> cases = {
        {BuffType::HurtFactor, P, D(0, 1.5f, 0, 0, 0, 0, false, 0, 0, 0, 0)},
        {BuffType::DebuffDamage, P, D(0, 1.5f, 0, 2, 0, 0, false, 0, 0, 0, 0)},
        {BuffType::AddElementBuffDuration, P, D(0, 2.7f, 0, 1, 0, 0, false, 0, 0, 0, 0)},
        {BuffType::SkillTriggerInterval, P, D(0, 1.5f, 0, 2, 3, 0, false, 0, 0, 0, 0)},
        {BuffType::SkillCastCount, P, D(0, 4.2f, 1, 2, 3, 0, false, 0, 0, 0, 0)},
        {BuffType::Crit, P, D(0, 1.5f, 0, 2, 3, 0, false, 4.2f, 5.8f, 0, 0)},
        {BuffType::MoveSpeed, P, D(0, 1.5f, 2.7f, 0, 0, 0, false, 0, 0, 0, 0)},
        {BuffType::Ice, {-0.3, 0.5, 1.9}, D(0, -0.3f, 0.5f, 0, 0, 0, true, 0, 0, 0, 0)},
        {BuffType::DamageBySelfHp, P, D(3.9f, 2.7f, 0, 0, 0, 0, false, 0, 0, 0, 1.5f)},
        {BuffType::SuperCrit, P, D(0, 2.7f, 0, 0, 0, 0, false, 0, 0, 0, 1.5f)},
        {BuffType::FatalHit, P, D(0, 2.7f, 0, 0, 0, 0, false, 3.9f, 4.2f, 0, 1.5f)},
        {BuffType::ReplaceBullet, P, D(0, 0, 0, 2, 3, 0, false, 0, 0, 1, 0)},
        {BuffType::AddBulletBehaviour, P, D(0, 0, 0, 1, 2, 0, false, 0, 0, 3, 0)},
        {BuffType::ChangeBulletBehaviour, P, D(0, 0, 0, 1, 2, 3, false, 0, 0, 4, 0)},
        {BuffType::AttackerAttachBuff, P, D(0, 0, 0, 1, 0, 0, false, 0, 0, 2, 0)},
        {BuffType::AttackerBuffDamage, P, D(0, 1.5f, 3.9f, 2, 0, 0, false, 0, 0, 0, 0)},
        {BuffType::ShieldContTime, P, D(0, 1.5f, 2, 3, 0, 0, false, 0, 0, 0, 0)},
        {BuffType::BulletDamage, P, D(0, 1.5f, 4, 3, 5, 0, false, 0, 0, 0, 0)},
        {BuffType::BulletHitForce, P, D(0, 1.5f, 2.7f, 3, 4, 0, false, 0, 0, 0, 0)},
        {BuffType::BulletBounce, P, D(0, 0, 1, 2, 3, 0, false, 0, 0, 0, 0)},
        {BuffType::BulletSplit, P, D(0, 3.9f, 1, 4, 5, 0, false, 0, 0, 0, 2.7f)},
        {BuffType::DamageByEnemyBuff, P, D(0, 1.5f, 0, 2, 4, 5, false, 0, 0, 0, 0)},
        {BuffType::ReturnDamage, {0.3, 7, 1}, D(0, 0, 0, 0, 0, 0, true, 0, 0, 7, 0.3f)},
        {BuffType::ExecutionEnemy, P, D(0, 0, 0, 3, 4, 0, false, 0, 1.5f, 5, 2.7f)},
        {BuffType::ReflectBullet, P, D(0, 0, 0, 0, 0, 0, false, 0, 0, 2, 1.5f)},
        {BuffType::EmissionCount, P, D(0, 0, 1, 0, 0, 0, false, 0, 0, 0, 0)},
        {BuffType::Invincible, P, D(0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0)},
        {BuffType::PreBleed, P, D(0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        // A fresh seed for each case keeps the cases independent of their order.
        app::RandomSeed random = app::RandomSeed::FromIndex(1);
        const BuffCommonData n = BuffCommonDataFamily::From(c.Type, Row(c.Type, c.Params), random);
        const auto t = static_cast<int32_t>(c.Type);
        EXPECT_FLOAT_EQ(n.MaxLimit, c.Want.MaxLimit) << t;
        EXPECT_FLOAT_EQ(n.AddFactor, c.Want.AddFactor) << t;
        EXPECT_FLOAT_EQ(n.AddValue, c.Want.AddValue) << t;
        EXPECT_EQ(n.CheckInt1, c.Want.CheckInt1) << t;
        EXPECT_EQ(n.CheckInt2, c.Want.CheckInt2) << t;
        EXPECT_EQ(n.CheckInt3, c.Want.CheckInt3) << t;
        EXPECT_EQ(n.CheckBool1, c.Want.CheckBool1) << t;
        EXPECT_FLOAT_EQ(n.CheckFloatMin, c.Want.CheckFloatMin) << t;
        EXPECT_FLOAT_EQ(n.CheckFloatMax, c.Want.CheckFloatMax) << t;
        EXPECT_EQ(n.AttachInt, c.Want.AttachInt) << t;
        EXPECT_FLOAT_EQ(n.TempData, c.Want.TempData) << t;
    }
}

TEST(BuffCommonDataFamilyTest, EveryKnownTypeHasAFamilyOrItsOwnPart) {
    // Types that have no family although they lie within 1 to 92. Whoever gives one of them a
    // family, or takes one away, has to change this list too.
    const std::vector<int32_t> own = {1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 44, 58, 83, 84, 85};
    // Starts and ends two values outside the known range, so numbers that are no type must be
    // refused: -1, 0, 93 and 94.
    for (int32_t t = -1; t <= 94; ++t) {
        const bool isOwn = std::find(own.begin(), own.end(), t) != own.end();
        EXPECT_EQ(BuffCommonDataFamily::Has(static_cast<BuffType>(t)), t >= 1 && t <= 92 && !isOwn) << t;
    }
}

TEST(BuffCommonDataFamilyTest, WindDrawsTheAngleThenTheStrength) {
    app::RandomSeed random = app::RandomSeed::FromIndex(7);
    // A copy of the seed replays the same sequence, so the expected draws can be made beforehand
    // without advancing the one under test.
    app::RandomSeed expect = random;
    const float angle = expect.NextFloat();
    const float strength = expect.NextFloat();
    const BuffCommonData n = BuffCommonDataFamily::From(BuffType::MissionBuff_Wind,
                                                        Row(BuffType::MissionBuff_Wind, {0.2, 0.6}), random);
    EXPECT_FLOAT_EQ(n.TempData, angle * 360.0f);
    // The strength runs linearly between the two parameters; a draw of 0.5 would give 0.2 + 0.4 *
    // 0.5 = 0.4. Swapping the two draws would change both results.
    EXPECT_FLOAT_EQ(n.AddFactor, 0.2f + (0.6f - 0.2f) * strength);
    EXPECT_EQ(random.NextFloat(), expect.NextFloat());  // exactly two draws

    // With equal bounds the span is zero, so the strength is 0.5 whatever is drawn. The seed
    // carries on from round to round, which tests the angle range on new draws; staying below 360
    // needs a draw below 1.
    for (int i = 0; i < 20; ++i) {
        const BuffCommonData same = BuffCommonDataFamily::From(BuffType::MissionBuff_Wind,
                                                               Row(BuffType::MissionBuff_Wind, {0.5, 0.5}), random);
        EXPECT_FLOAT_EQ(same.AddFactor, 0.5f);
        EXPECT_GE(same.TempData, 0.0f);
        EXPECT_LT(same.TempData, 360.0f);
    }
}

}  // namespace
