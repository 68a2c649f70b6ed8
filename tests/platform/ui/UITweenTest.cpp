// Tweens: the named curves, stepping, stopping and the object tweens.
#include "platform/ui/UITween.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/ui/UIStage.h"

namespace platform::ui {
namespace {

TEST(UIEaseTest, CircularInOutAtItsQuarters) {
    // At a quarter of the time the curve is (1 - sqrt(1 - 0.5 * 0.5)) / 2, which is this value.
    // The second half mirrors the first, hence 1 - c at three quarters.
    const float c = static_cast<float>((1 - std::sqrt(0.75)) / 2);  // 0.0669873
    const float expected[] = {0, c, 0.5f, 1 - c, 1};
    for (int i = 0; i <= 4; ++i) EXPECT_NEAR(Evaluate(Ease::CircInOut, i / 4.0f), expected[i], 1e-6f) << i;
}

// The ends are compared exactly, and times outside 0 to 1 are held at the nearest end. The list is
// written by hand, so a new curve must be added to it to be covered.
TEST(UIEaseTest, EveryCurveRunsFromZeroToOneAndIsNamed) {
    for (Ease e : {Ease::Linear, Ease::QuadIn, Ease::QuadOut, Ease::QuadInOut, Ease::CubicOut, Ease::SineInOut,
                   Ease::CircIn, Ease::CircOut, Ease::CircInOut, Ease::BackOut}) {
        EXPECT_EQ(Evaluate(e, 0), 0) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1), 1) << EaseName(e);
        EXPECT_EQ(Evaluate(e, -1), 0) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 2), 1) << EaseName(e);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    EXPECT_FALSE(EaseFromName("Bounce"));
    // NaN fails every comparison, so a clamp made of comparisons can let it through; the answer
    // has to be 0.
    EXPECT_EQ(Evaluate(Ease::Linear, NAN), 0);
}

TEST(TweenRunnerTest, AColourTweenWithCircularInOutAtItsQuarters) {
    TweenRunner runner;
    auto image = std::make_shared<UIObject>(UIKind::Image, "img");
    image->color = {1, 0.5f, 0.25f, 1};
    TweenColor(runner, image, {1, 0.5f, 0.25f, 0.1f}, 2, Ease::CircInOut);
    const float c = static_cast<float>((1 - std::sqrt(0.75)) / 2);
    const float at[] = {0, c, 0.5f, 1 - c, 1};
    // A step of zero applies the start value without using up time. Four steps of 0.5 then reach
    // the duration of 2 in quarters; at the first, alpha is 1 - 0.9 * 0.067 = 0.94. Red and green
    // have equal start and end values and must not drift.
    runner.Update(0);
    for (int i = 0; i <= 4; ++i) {
        if (i > 0) runner.Update(0.5f);
        EXPECT_NEAR(image->color.a, 1 - 0.9f * at[i], 1e-5f) << i;
        EXPECT_EQ(image->color.r, 1);
        EXPECT_EQ(image->color.g, 0.5f);
    }
    EXPECT_EQ(runner.Count(), 0u) << "done at its time";
    EXPECT_FLOAT_EQ(image->color.a, 0.1f);
}

TEST(TweenRunnerTest, ASetterThatAnswersFalseStopsItsTween) {
    TweenRunner runner;
    int steps = 0, done = 0;
    TweenSpec spec;
    spec.Duration = 1;
    spec.OnUpdate = [&](engine::float4) { return ++steps < 2; };
    spec.OnComplete = [&] { ++done; };
    const TweenId id = runner.Start(std::move(spec));
    EXPECT_TRUE(runner.IsRunning(id));
    // Five steps of 0.1 reach only half the duration, so it is the false from the second step that
    // ends the tween, not its time. A tween stopped this way doesn't call OnComplete.
    for (int i = 0; i < 5; ++i) runner.Update(0.1f);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(runner.IsRunning(id));
}

TEST(TweenRunnerTest, TweensOfAGoneObjectStopAndKillWorks) {
    TweenRunner runner;
    auto o = std::make_shared<UIObject>(UIKind::Image, "img");
    TweenPosition(runner, o, {100, 0}, 1, Ease::Linear);
    const TweenId scale = TweenScale(runner, o, {2, 2}, 1, Ease::QuadOut);
    TweenAlpha(runner, o, 0, 1, Ease::Linear);
    runner.Update(0.5f);
    EXPECT_EQ(o->Position(), (float2{50, 0}));
    // QuadOut at half time is 1 - 0.5 * 0.5 = 0.75, so a scale going from 1 to 2 stands at 1.75.
    EXPECT_FLOAT_EQ(o->Scale().x, 1.75f);
    EXPECT_FLOAT_EQ(o->Alpha, 0.5f);
    runner.Kill(scale);
    EXPECT_EQ(runner.Count(), 2u);
    // Drops the last reference, which shows that running tweens don't keep their object alive. The
    // next update finds it gone and removes the two that are left, well before their time is up.
    o.reset();
    runner.Update(0.1f);
    EXPECT_EQ(runner.Count(), 0u);
}

TEST(TweenRunnerTest, ATweenStartedFromACallbackJoinsAfterTheStep) {
    TweenRunner runner;
    std::vector<std::string> trace;
    TweenSpec first;
    // With no duration the tween completes in the first Update, so its callback calls Start while
    // the runner is still stepping.
    first.Duration = 0;
    first.OnComplete = [&] {
        trace.push_back("first done");
        TweenSpec second;
        second.Duration = 1;
        second.OnUpdate = [&](engine::float4 v) {
            trace.push_back("second " + std::to_string(v.x));
            return true;
        };
        second.To = {1, 0, 0, 0};
        runner.Start(std::move(second));
    };
    runner.Start(std::move(first));
    runner.Update(0.5f);
    // The new tween gets nothing of the step that created it. The next 0.5 takes it half way to 1,
    // which to_string writes with six decimals.
    EXPECT_EQ(trace, (std::vector<std::string>{"first done"}));
    runner.Update(0.5f);
    EXPECT_EQ(trace.back(), "second 0.500000");
    runner.KillAll();
    EXPECT_EQ(runner.Count(), 0u);
}

}  // namespace
}  // namespace platform::ui
