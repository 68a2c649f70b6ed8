/*
 * Checks flip-book stepping by calling Effect_UpdateFrame::Step directly on hand-built properties,
 * without a world. The table cases repeat the call with a fixed time step until it reports the end
 * or the frames run out, then compare the count and the displayed frame. Two more tests cover
 * leftover time and books without auto-destroy.
 */
#include <gtest/gtest.h>

#include "battle/Effect/Effect_UpdateFrame.h"

using namespace battle;

namespace {

struct StepCase {
    const char* Name;
    bool IsMaterial;
    bool Loop;
    int32_t MaxFrame;
    int32_t FrameRate;
    float Dt;
    int32_t Frames;           // engine frames run
    int32_t EndsAt;           // engine frame (1-based) that reports the end; 0: never
    // Reaches MaxFrame at the end, while Shown stops at MaxFrame - 1: a finished eight-frame book
    // has 8 here and 7 there.
    int32_t CurFrame;         // after the run (or at the end)
    float Shown;              // MaterialFrame after the run (or at the end)
};

class EffectFrameStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(EffectFrameStepTest, Steps) {
    const StepCase& c = GetParam();
    EffectProperties e{5, 1, c.IsMaterial, EffectMaterial{0, c.MaxFrame, c.FrameRate, c.Loop, true, 0}};
    MaterialFrame frame{0};
    int32_t endedAt = 0;
    // Stops at the first reported end, so the values checked below are those left by that very
    // call.
    for (int32_t f = 1; f <= c.Frames && endedAt == 0; ++f)
        if (Effect_UpdateFrame::Step(e, frame, c.Dt)) endedAt = f;
    EXPECT_EQ(endedAt, c.EndsAt);
    EXPECT_EQ(e.MaterialProperties.CurFrame, c.CurFrame);
    EXPECT_FLOAT_EQ(frame.Value, c.Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EffectFrameStepTest,
    ::testing::Values(
        // 1/30 s steps need two 0.02 s frames and four 0.01 s frames.
        StepCase{"EightFramesAtTwoFramesAStep", true, false, 8, 30, 0.02f, 100, 16, 8, 7},
        StepCase{"EightFramesAtFourFramesAStep", true, false, 8, 30, 0.01f, 100, 32, 8, 7},
        StepCase{"OneFrameEndsAtTheFirstStep", true, false, 1, 30, 0.02f, 100, 2, 1, 0},
        StepCase{"RateZeroNeverSteps", true, false, 8, 0, 0.02f, 1000, 0, 0, 0},
        StepCase{"NegativeRateStepsEveryFrame", true, false, 8, -5, 0.02f, 100, 8, 8, 7},
        StepCase{"ALongFrameTakesOneStepOnly", true, false, 8, 30, 1.0f, 3, 0, 3, 3},
        StepCase{"LoopingBooksAreNotStepped", true, true, 8, 30, 0.02f, 100, 0, 0, 0},
        StepCase{"PlainEffectsAreNotStepped", false, false, -1, 30, 0.02f, 100, 0, 0, 0}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.Name); });

// Two calls add up to 0.04 s against a step of about 0.0333 s; the remaining 0.0067 s is not
// carried over.
TEST(EffectFrameStep, TheExcessOverAStepIsDropped) {
    EffectProperties e{0, 1, true, EffectMaterial{0, 8, 30, false, true, 0}};
    MaterialFrame frame;
    Effect_UpdateFrame::Step(e, frame, 0.02f);
    Effect_UpdateFrame::Step(e, frame, 0.02f);
    EXPECT_EQ(e.MaterialProperties.CurFrame, 1);
    EXPECT_FLOAT_EQ(e.MaterialProperties.PassTime, 0);
}

// A negative rate steps on each call, so five calls count to 5, past the book's two frames; only
// the displayed value is held, at 1.
TEST(EffectFrameStep, WithoutAutoDestroyTheLastFrameStaysAndTheCountGoesOn) {
    EffectProperties e{0, 1, true, EffectMaterial{0, 2, -1, false, false, 0}};
    MaterialFrame frame;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Effect_UpdateFrame::Step(e, frame, 0.02f));
    EXPECT_EQ(e.MaterialProperties.CurFrame, 5);
    EXPECT_FLOAT_EQ(frame.Value, 1);
}

}  // namespace
