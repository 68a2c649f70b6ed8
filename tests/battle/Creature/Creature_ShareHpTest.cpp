// Shared hit points: the lower side wins in both directions while both live, the side lowered
// hears it, and a summon whose master is gone dies once.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/Creature/CreatureShareHpWithMasterTag.h"
#include "battle/Creature/EnterDieTag.h"
#include "battle/Creature/InDeadTag.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

// Sets up a master and summons tied to it, gives them unequal hit points and runs frames to see
// which side is lowered. Everyone has a maximum of 200, so the ratios in the triggers are hit
// points / 200. Sharing happens only inside a frame, so values written by a test stay unequal
// until Frames is called.
struct ShareWorld {
    CombatBattle B;
    Entity Master;
    ShareWorld() {
        B.Start();
        Master = B.Make(app::ECreatureType::Small, ETeamId::Monster, 200, {3, 0, 0});
    }
    Entity Summon(int32_t hp) {
        // The master is passed at creation; enabling the tag below is what switches the sharing
        // on.
        const Entity s = B.Make(app::ECreatureType::Small, ETeamId::Monster, 200, {4, 0, 0}, app::EElement::None, Master);
        B.Props(s).CurHp = hp;
        B.World().SetComponentEnabled<CreatureShareHpWithMasterTag>(s, true);
        return s;
    }
    // Looks at the last frame only, so call it right after the frame that did the lowering. If
    // there is no such trigger the failure is recorded, and an empty trigger is returned so the
    // test can go on.
    SkillTriggerData HpChange(Entity e) {
        for (const auto& [owner, t] : B.Last().Triggers)
            if (owner == e && t.Type == app::ESkillTrigger::OnHpChanged) return t;
        ADD_FAILURE() << "no OnHpChanged";
        return SkillTriggerData(app::ESkillTrigger::None);
    }
};

struct ShareCase {
    int32_t Master, Summon;
    bool MasterLowered;
};

class ShareHpTest : public ::testing::TestWithParam<ShareCase> {};

// For 100 and 60 the master drops to 60 and hears 100, 60, 0.5 and 0.3: old value first, then new,
// then both as shares of the maximum. For 40 and 60 the summon is the one lowered.
TEST_P(ShareHpTest, HigherSideIsLoweredAndHearsIt) {
    ShareWorld s;
    s.B.Props(s.Master).CurHp = GetParam().Master;
    const Entity summon = s.Summon(GetParam().Summon);
    s.B.Frames(1);
    const int32_t low = std::min(GetParam().Master, GetParam().Summon);
    EXPECT_EQ(s.B.Props(s.Master).CurHp, low);
    EXPECT_EQ(s.B.Props(summon).CurHp, low);
    const Entity lowered = GetParam().MasterLowered ? s.Master : summon;
    const SkillTriggerData t = s.HpChange(lowered);
    const int32_t high = std::max(GetParam().Master, GetParam().Summon);
    EXPECT_EQ(t.IntValue1, high);
    EXPECT_EQ(t.IntValue2, low);
    EXPECT_EQ(t.FloatValue1, static_cast<float>(high) / 200.0f);
    EXPECT_EQ(t.FloatValue2, static_cast<float>(low) / 200.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShareHpTest,
                         ::testing::Values(ShareCase{100, 60, true}, ShareCase{40, 60, false}));

TEST(ShareHpTest2, TwoSummonsMeetTheMastersLatestValue) {
    ShareWorld s;
    s.B.Props(s.Master).CurHp = 100;
    const Entity a = s.Summon(50);
    const Entity b = s.Summon(80);
    s.B.Frames(1);
    EXPECT_EQ(s.B.Props(s.Master).CurHp, 50);
    EXPECT_EQ(s.B.Props(a).CurHp, 50);
    // Summon b has to be compared with the 50 that a has just given the master. Against the 100
    // from the start of the frame it would have kept its 80.
    EXPECT_EQ(s.B.Props(b).CurHp, 50);
}

TEST(ShareHpTest2, HealOfTheMasterAloneIsTakenBack) {
    ShareWorld s;
    s.B.Props(s.Master).CurHp = 50;
    const Entity a = s.Summon(50);
    s.B.Frames(1);
    // The lower side wins whatever caused the gap, so a heal lasts only if it raises both sides.
    s.B.Props(s.Master).CurHp = 90;
    s.B.Frames(1);
    EXPECT_EQ(s.B.Props(s.Master).CurHp, 50);
    EXPECT_EQ(s.B.Props(a).CurHp, 50);
}

struct DeadSideCase {
    const char* Name;
    bool MasterDead;  // else the summon is the dead side
};

// A dead side holds 0, which would win every comparison. The dead tag has to suspend the sharing,
// whichever side it is on.
TEST(ShareHpTest2, ALivingSideIsNotDraggedToADeadPartnersZero) {
    for (const DeadSideCase c : {DeadSideCase{"dead summon", false}, DeadSideCase{"dead master", true}}) {
        // Both cases run in one test, so the name is attached to failures to tell them apart.
        SCOPED_TRACE(c.Name);
        ShareWorld s;
        const Entity summon = s.Summon(120);
        s.B.Props(s.Master).CurHp = 120;
        // Both sides stand at 120, so this frame changes nothing and the pair is linked and equal
        // before one dies.
        s.B.Frames(1);
        const Entity dead = c.MasterDead ? s.Master : summon;
        const Entity alive = c.MasterDead ? summon : s.Master;
        s.B.Props(dead).CurHp = 0;
        s.B.World().SetComponentEnabled<InDeadTag>(dead, true);
        // The living side is revived to full.
        s.B.Props(alive).CurHp = 200;
        s.B.Frames(2);
        EXPECT_EQ(s.B.Props(alive).CurHp, 200);
        EXPECT_EQ(s.B.Props(dead).CurHp, 0);
        for (const auto& [owner, t] : s.B.Last().Triggers) EXPECT_NE(t.Type, app::ESkillTrigger::OnHpChanged);
    }
}

TEST(ShareHpTest2, SummonsOfAGoneMasterDieOnce) {
    ShareWorld s;
    const Entity a = s.Summon(50);
    const Entity b = s.Summon(60);
    s.B.Frames(1);
    // The summons still hold the handle of an entity that no longer exists, and the next frame
    // must notice that.
    s.B.World().DestroyEntity(s.Master);
    s.B.Frames(1);
    int raised = 0;
    // Added up over all logged frames, so a death raised twice would show even if the two came in
    // different frames.
    for (const auto& f : s.B.Log) raised += static_cast<int>(f.Raised.size());
    auto& w = s.B.World();
    for (const Entity e : {a, b}) {
        // With the tag off, the summon is out of the sharing and has no reason to be raised again.
        EXPECT_FALSE(w.IsComponentEnabled<CreatureShareHpWithMasterTag>(e));
    }
    EXPECT_EQ(raised, 2);
    s.B.Frames(3);
    int later = 0;
    for (const auto& f : s.B.Log) later += static_cast<int>(f.Raised.size());
    EXPECT_EQ(later, 2);
}

}  // namespace
