/*
 * Checks the record that tells whether a creature may have a buff type or surely has not. Each
 * test fills a RulesWorld with creatures and buffs, resets the record and asks it through the
 * world's lookups. The last test hangs the record on RuleLookups and compares the helpers' results
 * with those read without it, since the shortcut must not change a single sum.
 */
#include "battle/rules/BuffTypePresence.h"

#include <gtest/gtest.h>

#include "battle/rules/BuffHelper.h"
#include "battle/rules/CreatureHelper.h"
#include "tests/battle/rules/RulesWorld.h"

namespace battle::test {
namespace {

using app::BuffType;
using app::EInfluenceSummon;

TEST(BuffTypePresenceTest, TellsWhichTypesAChainMayCarry) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto summon = r.Creature(app::ECreatureType::Servant, hero, 7);
    const auto other = r.Creature();
    r.Factor(hero, BuffType::Crit, 0.1f, EInfluenceSummon::OnlySelf);
    r.Factor(summon, BuffType::Dodge, 0.2f);
    BuffTypePresence p;
    // Reset takes no lookups, so the gathering is left to a later MayHave, which does get them.
    p.Reset();
    const auto l = r.L();
    // A summoner's buff counts for the summon whatever its filters: the record only says "may".
    EXPECT_TRUE(p.MayHave(summon, BuffType::Crit, l));
    EXPECT_TRUE(p.MayHave(summon, BuffType::Dodge, l));
    EXPECT_TRUE(p.MayHave(hero, BuffType::Crit, l));
    // Buffs pass down the chain from summoner to summon and not back up, so the hero doesn't get
    // the summon's Dodge.
    EXPECT_FALSE(p.MayHave(hero, BuffType::Dodge, l));
    EXPECT_FALSE(p.MayHave(other, BuffType::Crit, l));
    EXPECT_FALSE(p.MayHave(platform::ecs::Entity::Null(), BuffType::Crit, l));
    // Outside the recorded range nothing is ruled out.
    EXPECT_TRUE(p.MayHave(other, static_cast<BuffType>(200), l));

    // A buff added after the gathering shows only after a reset.
    r.Factor(other, BuffType::Crit, 0.3f);
    EXPECT_FALSE(p.MayHave(other, BuffType::Crit, l));
    p.Reset();
    EXPECT_TRUE(p.MayHave(other, BuffType::Crit, l));
}

TEST(BuffTypePresenceTest, AnUnknownBuffTypeRulesNothingOut) {
    RulesWorld r;
    const auto e = r.Creature();
    // Type 500 lies outside the recorded range. The creature's record is then incomplete, so even
    // Dodge, which it lacks, must get the answer true.
    r.Factor(e, static_cast<BuffType>(500), 1);
    BuffTypePresence p;
    p.Reset();
    EXPECT_TRUE(p.MayHave(e, BuffType::Dodge, r.L()));
}

// The sums read the same with the record as without it, over a summon chain with filters.
TEST(BuffTypePresenceTest, SumsAreTheSameWithAndWithoutTheRecord) {
    RulesWorld r;
    const auto hero = r.Creature(app::ECreatureType::Character);
    const auto middle = r.Creature(app::ECreatureType::Servant, hero, 7);
    const auto leaf = r.Creature(app::ECreatureType::Small, middle, 9);
    r.Factor(hero, BuffType::Crit, 0.3f, EInfluenceSummon::OnlySummons, 7);
    r.Factor(hero, BuffType::Crit, 0.5f, EInfluenceSummon::All, 0);
    r.Factor(middle, BuffType::Damage, 0.25f, EInfluenceSummon::OnlySelf);
    r.Buff(leaf, BuffType::MoveSpeed, BuffCommonData{.AddFactor = -0.5f, .AddValue = 2});
    r.Buff(hero, BuffType::FatalHit, BuffCommonData{.AddFactor = 2, .TempData = 0.25f});
    r.Buff(middle, BuffType::Invincible, BuffCommonData{});
    const RuleLookups plain = r.L();
    BuffTypePresence p;
    p.Reset();
    RuleLookups fast = r.L();
    fast.Presence = &p;
    for (const auto e : {hero, middle, leaf}) {
        // Nobody here carries Dodge, which covers the case where the record can rule a type out
        // for the whole chain.
        for (const BuffType t : {BuffType::Crit, BuffType::Damage, BuffType::Dodge, BuffType::MoveSpeed}) {
            EXPECT_EQ(BuffHelper::GetBuffAddFactor(e, t, 0, 0, 0, false, fast),
                      BuffHelper::GetBuffAddFactor(e, t, 0, 0, 0, false, plain));
        }
        const auto a = BuffHelper::GetBuffFactorAndValue(e, BuffType::FatalHit, 0, 0, 0, false, fast);
        const auto b = BuffHelper::GetBuffFactorAndValue(e, BuffType::FatalHit, 0, 0, 0, false, plain);
        EXPECT_EQ(a.Factor, b.Factor);
        EXPECT_EQ(a.Temp, b.Temp);
        EXPECT_EQ(BuffHelper::GetHasBuff(e, BuffType::Invincible, 0, fast),
                  BuffHelper::GetHasBuff(e, BuffType::Invincible, 0, plain));
        float f1 = 0, v1 = 0, f2 = 0, v2 = 0;
        CreatureHelper::GetMoveSpeedAdd(e, fast, f1, v1);
        CreatureHelper::GetMoveSpeedAdd(e, plain, f2, v2);
        EXPECT_EQ(f1, f2);
        EXPECT_EQ(v1, v2);
    }
    // Equality alone would also hold if both sides were 0, so one sum is checked by value: 0.3
    // through filter 7, which fits middle although leaf has 9, plus 0.5 from the buff for all
    // gives 0.8.
    EXPECT_FLOAT_EQ(BuffHelper::GetBuffAddFactor(leaf, BuffType::Crit, 0, 0, 0, false, fast), 0.8f);
}

}  // namespace
}  // namespace battle::test
