/*
 * Turns a preset frame step or a measured interval into integer ticks and books them as frame
 * deltas, elapsed totals and a backlog of time owed to the fixed steps. Both BeginFrame overloads
 * end in Advance, which alone makes the scaled and unscaled totals grow. TakeFixedSteps then moves
 * whole steps from the backlog to the fixed elapsed time, and the remainder carries over to later
 * frames.
 */
#include "platform/engine/WorldClock.h"

#include <cmath>
#include <limits>

namespace platform::engine {

namespace {
// Longer than any frame or step we accept; keeps tick arithmetic far from overflow.
constexpr double kMaxSeconds = 86400.0;
}  // namespace

WorldClock::Ticks WorldClock::ToTicks(double seconds) {
    if (!(seconds > 0)) return 0;  // NaN too
    if (seconds > kMaxSeconds) seconds = kMaxSeconds;
    return static_cast<Ticks>(std::llround(seconds * static_cast<double>(TicksPerSecond)));
}

WorldClock::WorldClock(const WorldClockSettings& settings)
    : Settings_(settings),
      FrameStep_(ToTicks(settings.FrameStep)),
      MaximumDelta_(ToTicks(settings.MaximumDeltaTime)),
      FixedStep_(ToTicks(settings.FixedDeltaTime)),
      TimeScale_(1.0f) {
    // A step of 0 could never drain the accumulator, and here there is no earlier value to keep as
    // SetFixedDeltaTime does.
    if (FixedStep_ <= 0) FixedStep_ = ToTicks(0.02);
    SetTimeScale(settings.TimeScale);
}

void WorldClock::SetTimeScale(float scale) {
    TimeScale_ = (scale > 0 && std::isfinite(scale)) ? scale : 0.0f;
}

void WorldClock::SetFrameStep(double seconds) { FrameStep_ = ToTicks(seconds); }

void WorldClock::SetMaximumDeltaTime(double seconds) { MaximumDelta_ = ToTicks(seconds); }

void WorldClock::SetFixedDeltaTime(double seconds) {
    const Ticks t = ToTicks(seconds);
    if (t > 0) FixedStep_ = t;
}

void WorldClock::BeginFrame() {
    if (Settings_.Headless) {
        Advance(FrameStep_);
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    double measured = 0;
    // Headless frames return before LastWallTime_ is touched, so the first window frame after a
    // headless stretch measures all of it and relies on the cap below.
    if (HasLastWallTime_) measured = std::chrono::duration<double>(now - LastWallTime_).count();
    LastWallTime_ = now;
    HasLastWallTime_ = true;
    BeginFrame(measured);
}

void WorldClock::BeginFrame(double measuredSeconds) {
    if (Settings_.Headless) {
        Advance(FrameStep_);
        return;
    }
    Ticks t = ToTicks(measuredSeconds);
    // With the default cap a 2 s hitch becomes 333,333,333 ticks: 16 fixed steps of 0.02 s, with
    // 13,333,333 ticks left over.
    if (t > MaximumDelta_) t = MaximumDelta_;
    Advance(t);
}

void WorldClock::Advance(Ticks unscaled) {
    ++FrameCount_;
    UnscaledDelta_ = unscaled;
    // A scale of exactly 1 keeps the ticks untouched, so the step arithmetic stays exact.
    ScaledDelta_ = TimeScale_ == 1.0f
                       ? unscaled
                       : static_cast<Ticks>(std::llround(static_cast<double>(unscaled) * static_cast<double>(TimeScale_)));
    UnscaledElapsed_ += UnscaledDelta_;
    ScaledElapsed_ += ScaledDelta_;
    Accumulator_ += ScaledDelta_;
}

uint32_t WorldClock::PendingFixedSteps() const {
    if (FixedStep_ <= 0 || Accumulator_ < FixedStep_) return 0;
    const Ticks n = Accumulator_ / FixedStep_;
    return n > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(n);
}

uint32_t WorldClock::TakeFixedSteps() {
    const uint32_t n = PendingFixedSteps();
    // Moving the same amount between the two keeps FixedElapsed_ + Accumulator_ equal to
    // ScaledElapsed_.
    Accumulator_ -= static_cast<Ticks>(n) * FixedStep_;
    FixedElapsed_ += static_cast<Ticks>(n) * FixedStep_;
    return n;
}

}  // namespace platform::engine
