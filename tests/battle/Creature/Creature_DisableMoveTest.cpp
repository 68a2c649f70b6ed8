// Movement locks run out on the frame step, strictly after their limit; a lock without a limit
// holds until a writer lifts it.
#include <gtest/gtest.h>

#include "battle/Creature/DisableMoveTag.h"
#include "platform/engine/WorldClock.h"
#include "tests/battle/Creature/CombatBattle.h"

using namespace battle;
using battle::test::CombatBattle;
using platform::ecs::Entity;

namespace {

struct LockCase {
    float Limit;
    int FramesHeld;  // updates after which the lock is still on; -1: never lifted
};

class DisableMoveTest : public ::testing::TestWithParam<LockCase> {};

TEST_P(DisableMoveTest, LockIsLiftedInTheUpdateAfterItsLimitIsPassed) {
    CombatBattle b;
    b.W.Clock.SetFrameStep(1.0 / 32);
    b.Start();
    const Entity monster = b.Make(app::ECreatureType::Small, ETeamId::Monster, 30, {3, 0, 0});
    auto& w = b.World();
    w.SetComponent(monster, DisableMoveTag{0, GetParam().Limit});
    w.SetComponentEnabled<DisableMoveTag>(monster, true);

    const int held = GetParam().FramesHeld < 0 ? 200 : GetParam().FramesHeld;
    b.Frames(held);
    EXPECT_TRUE(w.IsComponentEnabled<DisableMoveTag>(monster));
    b.Frames(1);
    EXPECT_EQ(w.IsComponentEnabled<DisableMoveTag>(monster), GetParam().FramesHeld < 0);
    if (GetParam().FramesHeld < 0) {
        EXPECT_EQ(w.GetComponent<DisableMoveTag>(monster).Timer, 0.0f);
    }
}

// After 96 updates of 1/32 s the timer is exactly 3, which is not past 3.
INSTANTIATE_TEST_SUITE_P(Limits, DisableMoveTest,
                         ::testing::Values(LockCase{3, 96}, LockCase{1.0f / 32, 1}, LockCase{0, -1},
                                           LockCase{-1, -1}));

TEST(DisableMoveStandsStillWhilePaused, TimerKeepsItsValue) {
    CombatBattle b;
    b.Start();
    const Entity monster = b.Make(app::ECreatureType::Small, ETeamId::Monster, 30, {3, 0, 0});
    auto& w = b.World();
    w.SetComponent(monster, DisableMoveTag{0, 1});
    w.SetComponentEnabled<DisableMoveTag>(monster, true);
    b.Frames(3);
    const float timer = w.GetComponent<DisableMoveTag>(monster).Timer;
    b.Global().SetInPause(true);
    b.Frames(100);
    EXPECT_EQ(w.GetComponent<DisableMoveTag>(monster).Timer, timer);
    EXPECT_TRUE(w.IsComponentEnabled<DisableMoveTag>(monster));
}

}  // namespace
