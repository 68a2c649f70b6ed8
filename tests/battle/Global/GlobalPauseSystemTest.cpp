/*
 * Checks the battle clocks, the pause and unpause sweeps and the timed freeze of the monster team.
 * A test sets flags in the global state between frames, steps, and then reads the clocks, the tags
 * and the animation factors on its entities. A sweep to zero marks creatures in CreatureFps, and a
 * restore gives monsters their own stored factor back. When a freeze runs out, the hero's skills
 * get a trigger. Pause and freeze overlap, so several tests check which of the two still holds an
 * entity.
 */
#include <gtest/gtest.h>

#include "battle/Common/MaterialFpsFactor.h"
#include "battle/Creature/CreatureFps.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::Entity;

namespace {

struct PauseBattle : test::BootedBattle {
    Entity Skill;
    // Boot must come first, as the world and the hero are used right after it. The hand-made skill
    // is hung on the hero so that the trigger sent at the end of a freeze has a buffer to land in.
    PauseBattle() {
        Boot();
        Skill = World().CreateEntity();
        World().AddComponent(Skill, SkillTag{5});
        // A live skill has its record; the late child-list sync drops entries without one.
        World().AddComponent(Skill, SkillProperties{});
        World().AddBuffer<SkillTriggerData>(Skill);
        World().GetBuffer<SkillEntities>(Hero).Add({Skill});
    }
    // A creature built as a monster (an enemy or, with team Player, an ally).
    Entity Monster(ETeamId team, float fpsFactor) {
        auto& w = World();
        const Entity e = w.CreateEntity();
        w.AddComponent(e, CreatureProperties{});
        w.AddComponent(e, MonsterProperties{});
        w.AddComponent(e, CreatureTag{app::ECreatureType::Small, team});
        // Starts at 1 while CreatureFps holds fpsFactor, so a restored monster (0.7, say) can be
        // told from one that was never touched.
        w.AddComponent(e, MaterialFpsFactor{1});
        w.AddComponent(e, CreatureFps{false, fpsFactor});
        w.AddComponent(e, CreatureMove{1, 1, true, 0});
        return e;
    }
    // Has no creature components. It starts at 0.5, so ending at 1 shows that an unpause writes a
    // flat 1 and not the old value.
    Entity Effect() {
        const Entity e = World().CreateEntity();
        World().AddComponent(e, MaterialFpsFactor{0.5f});
        return e;
    }
    float Fps(Entity e) { return World().GetComponent<MaterialFpsFactor>(e).Value; }
    bool Zero(Entity e) { return World().GetComponent<CreatureFps>(e).FpsFactorZero; }
    // The timer starts at 0 and the freeze ends once it is greater than contTime; being equal is
    // not enough.
    void StartFreeze(float contTime) { *Global().GlobalMonsterPauseData = {true, true, false, 0, contTime}; }
    int Triggers() { return World().GetBuffer<SkillTriggerData>(Skill).Length(); }
};

TEST(GlobalPauseSystemTest, ClocksStartInFrameTwoAtRealSpeedAndABossHoldsTheMissionClock) {
    platform::engine::LogCapture log;
    PauseBattle b;
    EXPECT_EQ(b.Global().Time(), 0);  // frame 1's dt never reaches the clocks
    b.Frames(1);
    EXPECT_FLOAT_EQ(b.Global().Time(), 0.02f);
    EXPECT_FLOAT_EQ(b.Global().MissionTime(), 0.02f);

    // Two frames of 0.02 take Time from 0.02 to 0.06 while the mission clock stays put. A count of
    // -1, set next, does not hold it.
    b.Global().SetCurrBossCount(1);
    b.Frames(2);
    EXPECT_FLOAT_EQ(b.Global().Time(), 0.06f);
    EXPECT_FLOAT_EQ(b.Global().MissionTime(), 0.02f);
    b.Global().SetCurrBossCount(-1);
    b.Frames(1);
    EXPECT_FLOAT_EQ(b.Global().MissionTime(), 0.04f);

    // A pause stops both clocks, so three more frames add nothing.
    b.Global().SetInPause(true);
    b.Frames(3);
    EXPECT_FLOAT_EQ(b.Global().Time(), 0.08f);
    EXPECT_FLOAT_EQ(b.Global().MissionTime(), 0.04f);
}

TEST(GlobalPauseSystemTest, ASlowClockStillEndsAFreezeAfterItsRealSecondsAndTellsTheHerosSkills) {
    platform::engine::LogCapture log;
    PauseBattle b;
    // 0.125 is exact in binary, so four frames bring the timer to exactly 0.5 and the strict
    // comparison is really tested.
    b.W.Clock.SetFrameStep(0.125);
    const Entity enemy = b.Monster(ETeamId::Monster, 0.7f);
    // Slows Time to 0.0125 a frame but must not slow the freeze timer, which would otherwise need
    // over forty frames instead of five.
    b.Global().SetTimeFactor(0.1f);
    b.StartFreeze(0.5f);

    b.Frames(1);  // frozen at once; Timer 0.125
    EXPECT_EQ(b.Fps(enemy), 0);
    EXPECT_TRUE(b.Zero(enemy));
    EXPECT_FLOAT_EQ(b.Global().Time(), 0.0125f);
    b.Frames(3);  // Timer 0.5: not yet over
    EXPECT_TRUE(b.Global().InMonsterPause());
    EXPECT_EQ(b.Triggers(), 0);

    b.Frames(1);  // Timer 0.625 > 0.5
    EXPECT_FALSE(b.Global().InMonsterPause());
    EXPECT_TRUE(b.Global().UnPauseMonsterTag());
    // One trigger in the frame the freeze ends; the check a frame later shows it is not sent
    // again.
    ASSERT_EQ(b.Triggers(), 1);
    const SkillTriggerData t = b.World().GetBuffer<SkillTriggerData>(b.Skill)[0];
    EXPECT_EQ(t.Type, app::ESkillTrigger::OnTheWorldEnd);
    EXPECT_EQ(static_cast<int>(t.Type), 38);
    EXPECT_TRUE(t.Entity.IsNull());
    EXPECT_EQ(b.Fps(enemy), 0);  // restored one update later
    EXPECT_FLOAT_EQ(b.Global().Time(), 0.0625f);

    b.Frames(1);
    EXPECT_FALSE(b.Global().UnPauseMonsterTag());
    EXPECT_FLOAT_EQ(b.Fps(enemy), 0.7f);
    EXPECT_FALSE(b.Zero(enemy));
    EXPECT_EQ(b.Triggers(), 1);
    EXPECT_FLOAT_EQ(b.Global().GlobalMonsterPauseData->Timer, 0.625f);  // not reset
}

TEST(GlobalPauseSystemTest, PauseAndUnpauseInOneFrameRunBothSweepsInOrder) {
    platform::engine::LogCapture log;
    PauseBattle b;
    const Entity enemy = b.Monster(ETeamId::Monster, 0.7f);
    const Entity ally = b.Monster(ETeamId::Player, 0.4f);
    const Entity effect = b.Effect();
    // A second hero built by hand, apart from the fixture's Hero. Unlike the monsters it has no
    // MonsterProperties, and it is restored differently.
    const Entity hero = b.World().CreateEntity();
    b.World().AddComponent(hero, CreatureProperties{});
    b.World().AddComponent(hero, CreatureTag{app::ECreatureType::Character, ETeamId::Player});
    b.World().AddComponent(hero, MaterialFpsFactor{0.9f});
    b.World().AddComponent(hero, CreatureFps{false, 0.9f});
    b.World().AddComponent(hero, CreatureMove{1, 1, true, 0});

    // What the bridge leaves after Pause then UnPause in one late phase.
    b.Global().SetInPause(false);
    b.Global().SetPauseTag(true);
    b.Global().SetUnPauseTag(true);
    // The pause sweep must run before the unpause sweep. The other way round, the factors would be
    // left at 0 with both tags already cleared.
    b.Frames(1);
    EXPECT_FALSE(b.Global().PauseTag());
    EXPECT_FALSE(b.Global().UnPauseTag());
    EXPECT_FLOAT_EQ(b.Global().Time(), 0.02f);
    // The pause sweep stops movement, and the unpause does not start it again.
    EXPECT_FALSE(b.World().GetComponent<CreatureMove>(enemy).InMove);
    EXPECT_FALSE(b.World().GetComponent<CreatureMove>(hero).InMove);
    EXPECT_EQ(b.Fps(effect), 1);
    EXPECT_EQ(b.Fps(hero), 1);  // a flat 1, its FpsFactorZero left set
    EXPECT_TRUE(b.Zero(hero));
    // Monsters get the factor stored in their CreatureFps, and their zero mark is cleared, on both
    // teams.
    EXPECT_FLOAT_EQ(b.Fps(enemy), 0.7f);
    EXPECT_FALSE(b.Zero(enemy));
    EXPECT_FLOAT_EQ(b.Fps(ally), 0.4f);
    EXPECT_FALSE(b.Zero(ally));
}

TEST(GlobalPauseSystemTest, AnUnpauseDuringAFreezeRestoresAllButTheMonsterTeam) {
    platform::engine::LogCapture log;
    PauseBattle b;
    const Entity enemy = b.Monster(ETeamId::Monster, 0.7f);
    const Entity ally = b.Monster(ETeamId::Player, 0.4f);
    const Entity effect = b.Effect();
    b.StartFreeze(1.0f);
    b.Frames(1);
    EXPECT_EQ(b.Fps(enemy), 0);
    EXPECT_EQ(b.Fps(ally), 1);  // allies are not frozen by the freeze

    b.Global().SetInPause(true);
    // The pause sweep, unlike the freeze, reaches allies and effects too.
    b.Global().SetPauseTag(true);
    b.Frames(1);
    EXPECT_EQ(b.Fps(ally), 0);
    EXPECT_EQ(b.Fps(effect), 0);
    const float timer = b.Global().GlobalMonsterPauseData->Timer;
    b.Frames(5);
    EXPECT_EQ(b.Global().GlobalMonsterPauseData->Timer, timer);  // paused: the freeze holds

    b.Global().SetInPause(false);
    // Two unpaused frames of 0.02 are far short of the 1 second freeze, so the enemy has to stay
    // at zero through this unpause.
    b.Global().SetUnPauseTag(true);
    b.Frames(1);
    EXPECT_EQ(b.Fps(effect), 1);
    EXPECT_FLOAT_EQ(b.Fps(ally), 0.4f);  // the ally's animation resumes
    EXPECT_FALSE(b.Zero(ally));
    EXPECT_EQ(b.Fps(enemy), 0);
    EXPECT_TRUE(b.Zero(enemy));
}

TEST(GlobalPauseSystemTest, AZeroFreezeEndsInTheFirstUnpausedUpdateAndAPausedOneWaits) {
    platform::engine::LogCapture log;
    PauseBattle b;
    const Entity enemy = b.Monster(ETeamId::Monster, 0.7f);
    // No PauseTag is set, so it is the freeze's own sweep that zeroes the enemy, and it does so
    // even while paused. The timer waits at 0.
    b.Global().SetInPause(true);
    b.StartFreeze(0);
    b.Frames(3);
    EXPECT_TRUE(b.Global().InMonsterPause());
    EXPECT_EQ(b.Fps(enemy), 0);
    EXPECT_EQ(b.Global().GlobalMonsterPauseData->Timer, 0);

    b.Global().SetInPause(false);
    // The first unpaused frame lifts the timer to 0.02, which is above 0, so the freeze ends at
    // once; the enemy's factor returns one frame later.
    b.Frames(1);
    EXPECT_FALSE(b.Global().InMonsterPause());
    EXPECT_EQ(b.Triggers(), 1);
    b.Frames(1);
    EXPECT_FLOAT_EQ(b.Fps(enemy), 0.7f);
}

}  // namespace
