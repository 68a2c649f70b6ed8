/*
 * Checks how the clock turns frame time into fixed steps. BeginFrame adds the frame's scaled time
 * to an accumulator, and TakeFixedSteps hands out the whole steps in it and leaves the rest for
 * later frames. In headless mode the frame time comes from the settings, otherwise from the
 * measurement passed in, which is limited first.
 */
#include "platform/engine/WorldClock.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::engine::WorldClock;
using platform::engine::WorldClockSettings;

TEST(WorldClockTest, HeadlessFrameStepRunsExactlyOneFixedStepEveryFrame) {
    // The frame step given as a float and the fixed step as a double must still agree.
    WorldClockSettings s;
    // As a double, 0.02f is slightly less than 0.02. Added up as it is, the first frame would fall
    // just short of one step.
    s.FrameStep = 0.02f;
    s.FixedDeltaTime = 0.02;
    WorldClock clock(s);
    EXPECT_EQ(clock.FrameCount(), 0u);
    for (int frame = 1; frame <= 5000; ++frame) {
        clock.BeginFrame(123.0);  // headless ignores the measurement
        ASSERT_EQ(clock.TakeFixedSteps(), 1u) << "frame " << frame;
    }
    EXPECT_EQ(clock.FrameCount(), 5000u);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.02f);
    EXPECT_NEAR(clock.ElapsedTime(), 100.0, 1e-9);
    EXPECT_NEAR(clock.FixedElapsedTime(), 100.0, 1e-9);
    // Compared exactly, because even a tiny remainder per frame would grow and in time cause a
    // frame with no step or with two.
    EXPECT_EQ(clock.FixedAccumulator(), 0.0);
}

TEST(WorldClockTest, FixedStepsFollowTheAccumulatedScaledTime) {
    struct Case {
        double frame;
        float scale;
        uint32_t expectedSteps[4];
    };
    // With 0.05 s frames and 0.02 s steps, the first frame takes 2 steps and keeps 0.01 s; the
    // second then has 0.06 s and takes 3. A scale of 0 never fills a step.
    const Case cases[] = {
        {0.01, 1.0f, {0, 1, 0, 1}},
        {0.05, 1.0f, {2, 3, 2, 3}},
        {0.02, 0.5f, {0, 1, 0, 1}},
        {0.02, 2.0f, {2, 2, 2, 2}},
        {0.02, 0.0f, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        WorldClockSettings s;
        s.FrameStep = c.frame;
        s.TimeScale = c.scale;
        WorldClock clock(s);
        for (int i = 0; i < 4; ++i) {
            clock.BeginFrame();
            // Looking at the pending steps does not use them up; only taking them does.
            EXPECT_EQ(clock.PendingFixedSteps(), c.expectedSteps[i]);
            EXPECT_EQ(clock.TakeFixedSteps(), c.expectedSteps[i]) << c.frame << " x" << c.scale << " frame " << i;
            EXPECT_EQ(clock.PendingFixedSteps(), 0u);
        }
        EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), static_cast<float>(c.frame));
        EXPECT_FLOAT_EQ(clock.DeltaTime(), static_cast<float>(c.frame * c.scale));
        EXPECT_NEAR(clock.UnscaledElapsedTime(), 4 * c.frame, 1e-9);
        EXPECT_NEAR(clock.ElapsedTime(), 4 * c.frame * c.scale, 1e-9);
    }
}

TEST(WorldClockTest, WindowModeUsesMeasuredTimeCapped) {
    WorldClockSettings s;
    s.Headless = false;
    WorldClock clock(s);
    const struct {
        double measured;
        float expected;
    } cases[] = {{0.016, 0.016f}, {0.5, 1.0f / 3.0f}, {-1.0, 0.0f}, {NAN, 0.0f}, {1e30, 1.0f / 3.0f}};
    for (const auto& c : cases) {
        clock.BeginFrame(c.measured);
        EXPECT_FLOAT_EQ(clock.UnscaledDeltaTime(), c.expected) << c.measured;
    }
    clock.SetMaximumDeltaTime(0.1);
    clock.BeginFrame(0.25);
    EXPECT_FLOAT_EQ(clock.DeltaTime(), 0.1f);
    // Nothing was taken yet: 0.016 + 1/3 + 0 + 0 + 1/3 + 0.1 s = 39 whole steps.
    EXPECT_EQ(clock.TakeFixedSteps(), 39u);
}

TEST(WorldClockTest, BadSettingsAreRefused) {
    WorldClock clock;
    clock.SetFixedDeltaTime(0);
    clock.SetFixedDeltaTime(-1);
    clock.SetFixedDeltaTime(NAN);
    // None of the three refused values changed the step, which is still the default.
    EXPECT_FLOAT_EQ(clock.FixedDeltaTime(), 0.02f);
    // A negative scale is stored as 0, so time can stop but not run backwards.
    clock.SetTimeScale(-3.0f);
    EXPECT_EQ(clock.TimeScale(), 0.0f);
    clock.SetTimeScale(NAN);
    EXPECT_EQ(clock.TimeScale(), 0.0f);
    clock.SetTimeScale(1.5f);
    EXPECT_EQ(clock.TimeScale(), 1.5f);
}
