/*
 * Checks when skills fire by running a battle frame by frame and watching the handled trigger
 * count of one skill. Most tests build a row with Timed, record the firing frames with
 * FiringFrames and compare the gaps, using 0.02 seconds per frame and a small tolerance. Others
 * reach into the skill's properties, event buffer or cool-down timer, or call the count and
 * probability gate directly. Learning has to come before any lookup of the skill, because the
 * entity appears only once a frame has run.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "battle/Hybrid/HybridActionBuffer.h"
#include "battle/Player/PlayerWeaponProperties.h"
#include "battle/Skill/SkillTriggerSystem.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Skill/SkillBattle.h"

using namespace battle;
using platform::ecs::Entity;
using Row = std::map<std::string, std::string>;

namespace {

// The skill targets its owner and casts at once, so the timing measured comes from the trigger
// alone.
Row Timed(const char* method, std::vector<std::string> params) {
    Row r{{"id", "3031"}, {"CastCount", "1"}, {"TriggerMethod", method}, {"TargetMethod", "Self"},
          {"CastMethod", "Imminently"}};
    for (size_t i = 0; i < params.size(); ++i) r["TriggerParam" + std::to_string(i + 1)] = params[i];
    return r;
}

// The frames (counted from the learning frame, 0) at which the skill's handled triggers grew.
std::vector<int> FiringFrames(test::SkillBattle& b, int frames) {
    b.Learn(b.Hero, 3031);
    std::vector<int> out;
    int last = 0;
    for (int f = 0; f < frames; ++f) {
        b.Frames(1);
        const auto skills = b.Skills(b.Hero, 3031);
        // A frame without the skill counts as no firing and does not end the measurement.
        if (skills.empty()) continue;
        const int now = b.Props(skills[0]).TriggeredCount;
        // If the count grows by two in one frame, that frame is listed twice, so the list is as
        // long as the number of triggers.
        for (; last < now; ++last) out.push_back(f);
    }
    return out;
}

void ExpectSteps(const std::vector<int>& frames, const std::vector<int>& steps) {
    // Two steps need three firings. A failed assertion here leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(frames.size(), steps.size() + 1) << ::testing::PrintToString(frames);
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_NEAR(frames[i + 1] - frames[i], steps[i], 1) << i;
}

TEST(SkillTriggerSystemTest, IntervalFiresAtOnceThenEveryPeriod) {
    // 2 seconds are 100 frames, so 260 frames hold firings at about 0, 100 and 200.
    test::SkillBattle b({Timed("Interval", {"2"})});
    const auto frames = FiringFrames(b, 260);
    EXPECT_EQ(frames.front(), 0);
    ExpectSteps(frames, {100, 100});
}

TEST(SkillTriggerSystemTest, IntervalWithAPreCastFiresAfterItAndStretchesThePeriod) {
    // The fourth parameter is the pre-cast. Its 0.5 seconds put the first firing at frame 25 and
    // are added to each period: 2 + 0.5 = 2.5 seconds, or 125 frames.
    test::SkillBattle b({Timed("Interval", {"2", "0", "0", "0.5"})});
    const auto frames = FiringFrames(b, 300);
    EXPECT_NEAR(frames.front(), 25, 1);
    ExpectSteps(frames, {125, 125});
}

TEST(SkillTriggerSystemTest, APreCastAsLongAsTheCoolDownIsHalvedAndReportedEveryPass) {
    platform::engine::LogCapture log;
    // A pre-cast of 3 is not below the cool-down of 2, so half the cool-down is used: 1 second, or
    // frame 50.
    test::SkillBattle b({Timed("Interval", {"2", "0", "0", "3"})});
    log.Clear();
    const auto frames = FiringFrames(b, 160);
    EXPECT_NEAR(frames.front(), 50, 1);
    size_t reported = 0;
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error))
        reported += t == "技能配置錯誤, Trigger  配置Interval的 前摇时间Param4 比 Cd(Param1还少, skillId:3031";
    // One report for each of the 160 frames, including those spent waiting.
    EXPECT_EQ(reported, 160u);
}

TEST(SkillTriggerSystemTest, IntervalDualFiresABurstThenWaitsTheMainCoolDown) {
    // Three shots 0.5 seconds apart fall at about 0, 25 and 50. The next comes 5 + 0.5 = 5.5
    // seconds later, 275 frames on, near 325.
    test::SkillBattle b({Timed("IntervalDual", {"5", "0.5", "3"})});
    b.World().AddComponent(b.Hero, PlayerWeaponProperties{1, 3031, 0});
    b.World().AddBuffer<HybridActionBuffer>(b.Hero);
    const auto frames = FiringFrames(b, 400);
    ASSERT_GE(frames.size(), 4u);
    EXPECT_NEAR(frames[1] - frames[0], 25, 1);
    EXPECT_NEAR(frames[2] - frames[1], 25, 1);
    EXPECT_NEAR(frames[3] - frames[2], 275, 2);  // the main cool-down, then one sub cool-down
    // Without this flag the loop would pass on an empty buffer.
    bool shown = false;
    for (const HybridActionBuffer& a : b.World().GetBuffer<HybridActionBuffer>(b.Hero)) {
        EXPECT_EQ(a.HybridActionType, HybridActionType::ShowReload);
        EXPECT_FLOAT_EQ(a.FloatValue, 6);
        shown = true;
    }
    EXPECT_TRUE(shown);
}

TEST(SkillTriggerSystemTest, OnCreateAboveTheHitPointCeilingNeverFiresButIsOver) {
    test::SkillBattle b({Timed("OnCreate", {"0.5"})});
    EXPECT_TRUE(FiringFrames(b, 5).empty());
    // IsOver is set although nothing fired, so a finished skill has not necessarily triggered.
    EXPECT_TRUE(b.Props(b.Skills(b.Hero, 3031)[0]).IsOver);
}

TEST(SkillTriggerSystemTest, DelayFiresOnceAfterItsTime) {
    // 120 frames run past frame 100, where a repeating one-second timer would fire again.
    test::SkillBattle b({Timed("Delay", {"1"})});
    const auto frames = FiringFrames(b, 120);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NEAR(frames[0], 50, 1);
}

TEST(SkillTriggerSystemTest, AFinishedSkillRecastsOnceWithItsNewLayers) {
    test::SkillBattle b({Timed("OnCreate", {"0"})});
    FiringFrames(b, 3);
    const Entity s = b.Skills(b.Hero, 3031)[0];
    b.Shooter->Seen.clear();
    // Learning a known skill adds a layer to the existing entity, so s stays the one to watch.
    b.Learn(b.Hero, 3031);
    b.Learn(b.Hero, 3031);
    b.Frames(2);
    // One trigger for each frame's layer, each with a forced count of one.
    EXPECT_EQ(b.Props(s).TriggeredCount, 3);
    EXPECT_EQ(b.Props(s).AddedLayer, 0);
}

TEST(SkillTriggerSystemTest, AnUnknownTriggerIsReportedEveryPassAndItsEventsCleared) {
    platform::engine::LogCapture log;
    test::SkillBattle b({Timed("41", {})});
    log.Clear();
    b.Learn(b.Hero, 3031);
    b.Frames(1);
    const Entity s = b.Skills(b.Hero, 3031)[0];
    b.Buf<SkillTriggerData>(s).Add(SkillTriggerData(app::ESkillTrigger::OnHit));
    b.Frames(2);
    EXPECT_EQ(b.Buf<SkillTriggerData>(s).Length(), 0);
    size_t reported = 0;
    for (const std::string& t : log.Texts(platform::engine::LogLevel::Error)) reported += t == "配置了不存在的SkillTrigger:41";
    // One report for the learning frame and one for each of the two later frames.
    EXPECT_EQ(reported, 3u);
}

TEST(SkillTriggerSystemTest, TheCountGateDrawsOnlyOnceTheCountIsReached) {
    // Only this battle's world and hero are used; the skill is never learned and the gate is
    // called directly.
    test::SkillBattle b({Timed("Interval", {"1"})});
    SkillProperties p;
    app::RandomSeed random{12345, 0};
    const SkillConfig row{};
    const RuleLookups l(b.World());
    // A count of 3 is required, so the first two calls only raise CountFlag and leave the random
    // seed alone.
    EXPECT_FALSE(SkillTriggerSystem::CalcCountAndProb(p, random, 3, row, b.Hero, 1, l));
    EXPECT_FALSE(SkillTriggerSystem::CalcCountAndProb(p, random, 3, row, b.Hero, 1, l));
    EXPECT_EQ(random.Value, 12345u);
    // The third call reaches the count. Even a probability of 1 takes a draw, so the seed moves,
    // and counting starts over.
    EXPECT_TRUE(SkillTriggerSystem::CalcCountAndProb(p, random, 3, row, b.Hero, 1, l));
    EXPECT_NE(random.Value, 12345u);
    EXPECT_EQ(p.CountFlag, 0);
    // The count of 1 is reached at once but a probability of 0 fails. The count is reset all the
    // same, so a failed draw uses it up.
    EXPECT_FALSE(SkillTriggerSystem::CalcCountAndProb(p, random, 1, row, b.Hero, 0, l));
    EXPECT_EQ(p.CountFlag, 0);
}

TEST(SkillTriggerSystemTest, DuringTheMonsterFreezeMonsterSkillsHoldAndTheHerosRun) {
    test::SkillBattle b({Timed("Interval", {"0.2"})});
    const Entity monster = b.Monster({5, 5, 0});
    b.Learn(b.Hero, 3031);
    b.Frames(1);
    b.Learn(monster, 3031);
    b.Frames(1);
    b.Global().SetInMonsterPause(true);
    // The 30 frames below last 0.6 seconds, so a freeze of 100 cannot run out during the test.
    b.Global().GlobalMonsterPauseData->ContTime = 100;
    const Entity mine = b.Skills(b.Hero, 3031)[0];
    const Entity theirs = b.Skills(monster, 3031)[0];
    const int before = b.Props(theirs).TriggeredCount;
    const float cd = b.Props(theirs).CdTimer;
    b.Frames(30);
    EXPECT_EQ(b.Props(theirs).TriggeredCount, before);
    // The timer itself must stand still; a skill that was only kept from firing would still cool
    // down.
    EXPECT_FLOAT_EQ(b.Props(theirs).CdTimer, cd);
    // 0.2 seconds are 10 frames, so the hero's skill fires about three times in 30.
    EXPECT_GE(b.Props(mine).TriggeredCount, 3);
}

TEST(SkillTriggerSystemTest, ASubSkillFiresOnceAfterItsDelayAndIsGoneFifteenSecondsLater) {
    test::SkillBattle b({Timed("Interval", {"0.1"})});
    // The last argument is the delay: 0.5 seconds, or 25 frames, which falls between the checks at
    // 20 and 30 frames.
    b.Global().CreateSkillBuffer.Add(CreateSkillBuffer(b.Hero, 3031, AtkValue(5, 0, 0, ETeamId::Player), b.Hero,
                                                       {0, 0, 0}, {}, 3031, 0.5f));
    b.Frames(20);
    const Entity sub = b.Skills(b.Hero, 3031).at(0);
    EXPECT_TRUE(b.Props(sub).IsOver);
    EXPECT_EQ(b.Props(sub).TriggeredCount, 0);  // its tag waits out the delay
    b.Frames(10);
    EXPECT_EQ(b.Props(sub).TriggeredCount, 1);
    // This reaches frame 730, or 14.6 seconds, just short of the removal. The 80 frames after it
    // reach 16.2 seconds.
    b.Frames(700);
    EXPECT_EQ(b.Props(sub).TriggeredCount, 1);  // its own interval trigger never runs
    b.Frames(80);
    EXPECT_TRUE(b.Skills(b.Hero, 3031).empty());
}

TEST(SkillTriggerSystemTest, IntervalMoveStateCountsOnlyWhileTheMasterStands) {
    test::SkillBattle b({Timed("IntervalMoveState", {"0.5"})});
    const auto standing = FiringFrames(b, 60);
    // A first firing at frame 0 would leave room for a third near 50, so two firings mean this
    // trigger waits before its first one.
    ASSERT_EQ(standing.size(), 2u);
    EXPECT_NEAR(standing[1] - standing[0], 25, 1);
}

}  // namespace
