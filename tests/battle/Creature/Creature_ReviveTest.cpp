// Revive after a delay counted on the frame step: full hit points, a short invulnerability, the
// revive trigger and the view shown again; a request on a living creature waits for its death.
#include <gtest/gtest.h>

#include "battle/Creature/DisableHurtTag.h"
#include "battle/Creature/EnterReviveTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Hybrid/HybridActionBuffer.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

// Kills the hero and asks for his revival by writing the components directly, then counts frames
// until the dead tag is gone. The hero starts with 80 hit points, the value a full revival must
// bring back. His action buffer is added by hand, switched off, so that the order to show the view
// has somewhere to land.
struct ReviveWorld {
    CombatBattle B;
    ReviveWorld() {
        B.Start(80);
        B.World().AddBuffer<HybridActionBuffer>(B.Hero);
        B.World().SetBufferEnabled<HybridActionBuffer>(B.Hero, false);
    }
    platform::ecs::World& W() { return B.World(); }
    // Sets hit points and tag together without any damage, so no trigger of a real death mixes
    // into the log.
    void Die() {
        B.Props(B.Hero).CurHp = 0;
        W().SetComponentEnabled<InDeadTag>(B.Hero, true);
    }
    // The second value is the timer, so each request starts counting from 0.
    void AskRevive(float delay) {
        W().SetComponent(B.Hero, EnterReviveTag{delay, 0});
        W().SetComponentEnabled<EnterReviveTag>(B.Hero, true);
    }
    bool Dead() { return W().IsComponentEnabled<InDeadTag>(B.Hero); }
    // Frames until the hero is alive again (the frame that revives him counts).
    int FramesToRevive(int limit) {
        for (int i = 1; i <= limit; ++i) {
            B.Frames(1);
            if (!Dead()) return i;
        }
        // No expected count can equal -1, so a revival that never comes fails the comparison.
        return -1;
    }
};

struct DelayCase {
    float Delay;
};

class ReviveDelayTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(ReviveDelayTest, RevivesInTheFrameWhoseCheckSeesTheDelayReached) {
    ReviveWorld r;
    r.Die();
    r.AskRevive(GetParam().Delay);
    int expected = 1;
    // Repeats the timer's own float additions instead of dividing: for a delay of 3, rounding
    // decides whether 150 steps are enough. The count starts at 1 because the check comes before
    // the step is added.
    for (float t = 0; GetParam().Delay > 0 && t < GetParam().Delay; t += 0.02f) ++expected;
    EXPECT_EQ(r.FramesToRevive(400), expected);

    auto& w = r.W();
    EXPECT_EQ(r.B.Props(r.B.Hero).CurHp, 80);
    EXPECT_FALSE(w.IsComponentEnabled<EnterReviveTag>(r.B.Hero));
    EXPECT_TRUE(w.IsComponentEnabled<DisableHurtTag>(r.B.Hero));
    EXPECT_EQ(w.GetComponent<DisableHurtTag>(r.B.Hero).ContTime, 0.3f);
    // Comparing the whole list also rules out any other trigger for the hero in that frame.
    EXPECT_EQ(r.B.TriggersOf(r.B.Hero, r.B.Last()), std::vector<app::ESkillTrigger>{app::ESkillTrigger::OnRevive});
    auto actions = w.GetBuffer<HybridActionBuffer>(r.B.Hero);
    ASSERT_EQ(actions.Length(), 1);
    EXPECT_EQ(actions[0].HybridActionType, HybridActionType::SetActive);
    EXPECT_TRUE(actions[0].Value);
    // The timer is left where it stopped.
    if (GetParam().Delay > 0) {
        EXPECT_GE(w.GetComponent<EnterReviveTag>(r.B.Hero).Timer, GetParam().Delay);
    }
}

// A delay of 0 or below revives in the first frame.
INSTANTIATE_TEST_SUITE_P(Delays, ReviveDelayTest, ::testing::Values(DelayCase{0}, DelayCase{3}, DelayCase{-1}));

TEST(ReviveTest, RequestOnALivingCreatureWaitsForItsDeath) {
    ReviveWorld r;
    r.AskRevive(0);
    r.B.Frames(5);
    EXPECT_TRUE(r.W().IsComponentEnabled<EnterReviveTag>(r.B.Hero));
    r.Die();
    EXPECT_EQ(r.FramesToRevive(3), 1);
}

TEST(ReviveTest, CountdownStandsStillWhilePaused) {
    ReviveWorld r;
    r.Die();
    r.AskRevive(1);
    // About 0.2 s of the 1 s delay is used up here. The 200 paused frames would add 4 s, more than
    // enough to revive him if the countdown still ran.
    r.B.Frames(10);
    const float timer = r.W().GetComponent<EnterReviveTag>(r.B.Hero).Timer;
    r.B.Global().SetInPause(true);
    r.B.Frames(200);
    EXPECT_TRUE(r.Dead());
    EXPECT_EQ(r.W().GetComponent<EnterReviveTag>(r.B.Hero).Timer, timer);
}

}  // namespace
