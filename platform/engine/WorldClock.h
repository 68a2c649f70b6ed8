// The engine's clock: frame time (unscaled and scaled by the time scale), elapsed times, the frame
// count and the fixed-step accounting of the physics group.
//
// Every duration is kept as whole nanoseconds. The frame step and the fixed step are rounded to
// ticks once, when they are set, so a frame step of 0.02 s (whether given as float or double) and a
// fixed step of 0.02 s are the same number of ticks and every frame runs exactly one fixed step.
// Float seconds are derived from the ticks only when they are read.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform::engine {

struct WorldClockSettings {
    // Headless runs advance by FrameStep every frame, whatever the wall clock says, so a run is
    // reproducible. A window run measures the time between frames, capped at MaximumDeltaTime.
    bool Headless = true;
    double FrameStep = 0.02;
    double MaximumDeltaTime = 1.0 / 3.0;
    double FixedDeltaTime = 0.02;
    float TimeScale = 1.0f;
};

class WorldClock {
public:
    using Ticks = int64_t;
    static constexpr Ticks TicksPerSecond = 1'000'000'000;

    explicit WorldClock(const WorldClockSettings& settings = {});

    // Starts the next frame. Headless: the frame step; window: the time measured on the steady
    // clock since the previous call (0 in the first frame), capped.
    void BeginFrame();
    // Starts the next frame with a given measured duration (window runs and tests). Headless runs
    // ignore the measurement and use the frame step. Negative or NaN durations count as 0.
    void BeginFrame(double measuredSeconds);

    // This frame's durations, in seconds.
    float UnscaledDeltaTime() const { return ToSeconds(UnscaledDelta_); }
    float DeltaTime() const { return ToSeconds(ScaledDelta_); }
    // Seconds since the clock started, up to and including this frame.
    double ElapsedTime() const { return ToSecondsD(ScaledElapsed_); }
    double UnscaledElapsedTime() const { return ToSecondsD(UnscaledElapsed_); }
    // Frames begun so far: 1 during the first frame, 0 before it.
    uint64_t FrameCount() const { return FrameCount_; }

    float TimeScale() const { return TimeScale_; }
    // Negative or NaN scales count as 0 (time stands still).
    void SetTimeScale(float scale);

    bool Headless() const { return Settings_.Headless; }
    void SetHeadless(bool headless) { Settings_.Headless = headless; }
    float FrameStep() const { return ToSeconds(FrameStep_); }
    void SetFrameStep(double seconds);
    float MaximumDeltaTime() const { return ToSeconds(MaximumDelta_); }
    void SetMaximumDeltaTime(double seconds);

    // The fixed step of the physics group. Values of 0 or less are refused (kept as they were).
    float FixedDeltaTime() const { return ToSeconds(FixedStep_); }
    Ticks FixedDeltaTicks() const { return FixedStep_; }
    void SetFixedDeltaTime(double seconds);

    // Fixed-step accounting. BeginFrame adds the scaled frame time to the accumulator; the
    // simulation phase then takes as many whole fixed steps as it holds, running the fixed-step
    // group once per step. PendingFixedSteps says how many there are without taking them.
    uint32_t PendingFixedSteps() const;
    uint32_t TakeFixedSteps();
    // Scaled time accounted to fixed steps so far (the fixed-step group's elapsed time).
    double FixedElapsedTime() const { return ToSecondsD(FixedElapsed_); }
    // Scaled time not yet covered by a fixed step.
    double FixedAccumulator() const { return ToSecondsD(Accumulator_); }

    static Ticks ToTicks(double seconds);
    static float ToSeconds(Ticks ticks) { return static_cast<float>(ToSecondsD(ticks)); }
    static double ToSecondsD(Ticks ticks) { return static_cast<double>(ticks) / static_cast<double>(TicksPerSecond); }

private:
    void Advance(Ticks unscaled);

    WorldClockSettings Settings_;
    Ticks FrameStep_;
    Ticks MaximumDelta_;
    Ticks FixedStep_;
    float TimeScale_;

    Ticks UnscaledDelta_ = 0;
    Ticks ScaledDelta_ = 0;
    Ticks UnscaledElapsed_ = 0;
    Ticks ScaledElapsed_ = 0;
    Ticks Accumulator_ = 0;
    Ticks FixedElapsed_ = 0;
    uint64_t FrameCount_ = 0;

    bool HasLastWallTime_ = false;
    std::chrono::steady_clock::time_point LastWallTime_{};
};

}  // namespace platform::engine
