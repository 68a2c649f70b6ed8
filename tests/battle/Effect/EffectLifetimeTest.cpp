/*
 * Checks in which frame an effect leaves a booted battle, whether by its delay, the last step of
 * its flip-book or the loss of the entity it is bound to. The tests queue a request, run frame N,
 * which builds the effect, and then advance in whole frames, testing existence on both sides of
 * the expected end. Destruction is queued during a frame and carried out at its end, which is why
 * a bound effect outlives its entity by one frame.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/Effect/EffectDelayDestroy.h"
#include "battle/Effect/EffectDestroyWithEntity.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/Effect/EffectBattle.h"

using namespace battle;
using battle::test::EffectBattle;
using platform::ecs::Entity;

namespace {

// Frames after the building frame N at which the effect is last seen (it is gone one frame later).
struct LifetimeCase {
    const char* Name;
    int32_t MaxFrame;  // 0: the boot fixture's one-shot particle row
    float DelayDestroy;
    int32_t LastFrame;
    bool Paused;
};

class EffectLifetimeTest : public ::testing::TestWithParam<LifetimeCase> {};

// Frame N already counts as the first 0.02 s. An eight-frame book thus takes its eighth step in
// the 16th frame, N + 15, and is last seen after N + 14; a 2 s delay fires at the 101st step, in N
// + 100, and gives 99.
TEST_P(EffectLifetimeTest, EndsInItsFrame) {
    const LifetimeCase& c = GetParam();
    platform::engine::LogCapture log;
    EffectBattle b;
    int32_t resource = EffectBattle::OneShot;
    if (c.MaxFrame > 0) {
        resource = 100;
        b.AddFlipBook(resource, c.MaxFrame, 30);
    }
    // Set before the request, so the effect is built and lives out its time under pause; the
    // paused rows expect the same frames as the others.
    b.Global().SetInPause(c.Paused);
    const Entity e = b.MakeEffect(EffectBattle::Effect(resource, c.DelayDestroy));  // frame N
    ASSERT_FALSE(e.IsNull());
    b.Frames(c.LastFrame);
    EXPECT_TRUE(b.World().Exists(e));
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(e));
}

// 0.02 s steps: the float sum first reaches 5 at the 251st step and 2 at the 101st; a 30 fps
// book steps every second frame, so its 60th step falls in N + 119.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectLifetimeTest,
    ::testing::Values(LifetimeCase{"OneShotLivesFiveSeconds", 0, 0, 249, false},
                      LifetimeCase{"OneShotEndsOnTimeWhilePaused", 0, 0, 249, true},
                      LifetimeCase{"RequestedDelay", 0, 2, 99, false},
                      LifetimeCase{"EightFrameBookEndsAtItsLastStep", 8, 0, 14, false},
                      LifetimeCase{"BookEndsOnTimeWhilePaused", 8, 0, 14, true},
                      LifetimeCase{"SixtyFrameBook", 60, 0, 118, false},
                      LifetimeCase{"DelayShorterThanTheBookWins", 60, 2, 99, false},
                      LifetimeCase{"BookShorterThanTheDelayWins", 8, 2, 14, false}),
    [](const ::testing::TestParamInfo<LifetimeCase>& i) { return std::string(i.param.Name); });

// 600 frames are 12 s, well past the 5 s of a one-shot particle. The looping book's MaterialFrame
// stays 0 because looping books are not stepped.
TEST(EffectLifetime, LoopingEffectsAreNeverEndedByTime) {
    platform::engine::LogCapture log;
    EffectBattle b;
    b.AddFlipBook(100, 8, 30, true);
    const Entity particle = b.MakeEffect(EffectBattle::Effect(EffectBattle::Looping));
    const Entity book = b.MakeEffect(EffectBattle::Effect(100));
    EXPECT_FALSE(b.World().IsComponentEnabled<EffectDelayDestroy>(particle));
    b.Frames(600);
    EXPECT_TRUE(b.World().Exists(particle));
    EXPECT_TRUE(b.World().Exists(book));
    EXPECT_FLOAT_EQ(b.World().GetComponent<MaterialFrame>(book).Value, 0);
}

TEST(EffectLifetime, AnEightFrameBookShowsEachFrameForTwoFrames) {
    platform::engine::LogCapture log;
    EffectBattle b;
    b.AddFlipBook(100, 8, 30);
    const Entity e = b.MakeEffect(EffectBattle::Effect(100));
    // With no delay requested, the book's own last step is the only thing that can end it here.
    EXPECT_FALSE(b.World().IsComponentEnabled<EffectDelayDestroy>(e));
    EXPECT_FLOAT_EQ(b.World().GetComponent<MaterialFrame>(e).Value, 0);
    for (int32_t k = 1; k <= 14; ++k) {
        b.Frames(1);
        // The first step falls in N + 1, the second in N + 3: k = 1 and 2 give 1, k = 13 and 14
        // give 7.
        EXPECT_FLOAT_EQ(b.World().GetComponent<MaterialFrame>(e).Value, static_cast<float>(std::min((k + 1) / 2, 7)))
            << "frame N + " << k;
    }
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(e));
}

TEST(EffectLifetime, AnEffectGoesOneFrameAfterItsBoundEntity) {
    platform::engine::LogCapture log;
    EffectBattle b;
    // The transform matters: an effect bound to an entity without one ends in the frame that
    // builds it, as the next test shows.
    const Entity monster = b.World().CreateEntity(platform::ecs::EntityTransform{});
    EffectCreateBuffer r = EffectBattle::Effect(EffectBattle::Looping);
    r.DestroyWithEntity = monster;
    const Entity e = b.MakeEffect(r);
    ASSERT_TRUE(b.World().IsComponentEnabled<EffectDestroyWithEntity>(e));
    b.Frames(3);
    EXPECT_TRUE(b.World().Exists(e));
    b.Global().EntityDestroyBuffer.Add({monster});
    b.Frames(1);  // the monster goes at the end of this frame
    EXPECT_FALSE(b.World().Exists(monster));
    EXPECT_TRUE(b.World().Exists(e));
    b.Frames(1);
    EXPECT_FALSE(b.World().Exists(e));
}

// Compares counts because the effect is gone before frame N is over, so MakeEffect would find
// nothing to return. The count taken beforehand allows for effects already there after booting.
TEST(EffectLifetime, AnEffectBoundToAnEntityWithoutTransformEndsInItsFirstFrame) {
    platform::engine::LogCapture log;
    EffectBattle b;
    const int32_t before = b.Effects();
    EffectCreateBuffer r = EffectBattle::Effect(EffectBattle::Looping);
    r.DestroyWithEntity = b.World().CreateEntity();
    b.QueueEffect(r);
    b.Frames(1);
    EXPECT_EQ(b.Effects(), before);
}

TEST(EffectLifetime, TimedOutAndOrphanedInOneFrameIsQueuedTwice) {
    platform::engine::LogCapture log;
    EffectBattle b(true);
    const Entity monster = b.World().CreateEntity(platform::ecs::EntityTransform{});
    // 0.04 s is two steps, so the delay runs out in N + 1, the same frame in which the monster is
    // first found missing.
    EffectCreateBuffer r = EffectBattle::Effect(EffectBattle::OneShot, 0.04f);
    r.DestroyWithEntity = monster;
    b.Global().EntityDestroyBuffer.Add({monster});  // gone at the end of frame N
    const Entity e = b.MakeEffect(r);
    EXPECT_FALSE(b.World().Exists(monster));
    EXPECT_TRUE(b.World().Exists(e));
    b.Frames(1);  // the delay and the orphan test both fire
    // The probe reads the queue before it is carried out, so both entries are still there;
    // destroying the same entity twice must do no harm.
    EXPECT_EQ(std::count(b.Probe->Seen.begin(), b.Probe->Seen.end(), e), 2);
    EXPECT_FALSE(b.World().Exists(e));
}

}  // namespace
