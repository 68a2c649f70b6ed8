/*
 * Manages ownership of coroutine frames and records what a suspended routine waits for. Each wait
 * that suspends replaces the promise's RoutineWait, and the scheduler tests it in its per-frame
 * pass. Waits that read the clock or ask about another routine use the promise's Scheduler
 * pointer, which RoutineScheduler::Start sets before the body first runs.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/RoutineScheduler.h"

namespace platform::engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        // The frame held so far is destroyed before its handle is overwritten, and other is
        // emptied below so that only one Routine owns the new frame.
        if (H_) H_.destroy();
        H_ = other.H_;
        other.H_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (H_) H_.destroy();
}

void WaitFrames::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.Wait = RoutineWait{};
    p.Wait.Kind = WaitKind::Frames;
    // Awaited in frame 10 with Count 3, the routine is due in frame 13. await_ready lets Count <=
    // 0 pass without suspending, so the cast sees only positive counts.
    p.Wait.TargetFrame = p.Scheduler->Clock().Frame + static_cast<uint64_t>(Count);
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.Wait = RoutineWait{};
    p.Wait.Kind = WaitKind::ScaledSeconds;
    p.Wait.Start = p.Scheduler->Clock().ScaledTime;
    p.Wait.Seconds = Seconds;
}

void WaitUnscaledSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.Wait = RoutineWait{};
    p.Wait.Kind = WaitKind::UnscaledSeconds;
    p.Wait.Start = p.Scheduler->Clock().UnscaledTime;
    p.Wait.Seconds = Seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
    auto& p = h.promise();
    p.Wait = RoutineWait{};
    p.Wait.Kind = WaitKind::Until;
    p.Wait.Predicate = std::move(Predicate);
}

bool WaitRoutine::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    if (!p.Scheduler->IsRunning(Other)) return false;  // already over: go on at once
    p.Wait = RoutineWait{};
    p.Wait.Kind = WaitKind::RoutineEnd;
    p.Wait.Other = Other;
    return true;
}

}  // namespace platform::engine
