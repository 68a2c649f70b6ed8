/*
 * Drives coroutines stored in reusable slots, each named by its index and a generation. Start
 * fills a slot and runs the first step, or defers it while another routine is running; ResumeAll
 * then walks the start order once per frame, asks Ready about each wait and calls Step. Current_
 * marks the slot whose code is running, so that Stop only flags that one and leaves the freeing to
 * the caller of its code. User code may grow Slots_, so slot references must not be used across a
 * resume or a predicate call.
 */
#include "platform/engine/RoutineScheduler.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"

namespace platform::engine {
namespace {

std::string OwnerName(const Component* owner) {
    return owner != nullptr ? owner->Object().Name() : std::string("(no owner)");
}

}  // namespace

RoutineScheduler::~RoutineScheduler() { Clear(); }

void RoutineScheduler::Clear() {
    // The slots stay in the table with a raised generation, so handles given out earlier keep
    // answering "not running".
    for (uint32_t i = 0; i < Slots_.size(); ++i)
        if (Slots_[i].H) Free(i);
    Order_.clear();
    DeferredFirst_.clear();
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (owner != nullptr && owner->IsDestroyed()) {
        EngineLog::Error(fmt::format("Routine not started: its owner on '{}' is destroyed", OwnerName(owner)));
        h.destroy();
        return {};
    }
    uint32_t slot;
    if (!FreeSlots_.empty()) {
        slot = FreeSlots_.back();
        FreeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(Slots_.size());
        Slots_.emplace_back();
    }
    Slot& s = Slots_[slot];
    s.H = h;
    s.Owner = owner;
    s.Stopped = false;
    // Counts the first step as this frame's step, so a resume pass later in the same frame passes
    // the routine over.
    s.LastStepFrame = Clock_.Frame;
    h.promise().Scheduler = this;
    const Entry entry{slot, s.Generation};
    Order_.push_back(entry);
    // Some routine's step or predicate is on the stack. The new routine waits in DeferredFirst_
    // until that code has returned.
    if (Current_ != UINT32_MAX) {
        DeferredFirst_.push_back(entry);
    } else {
        Step(slot);
        RunDeferredFirstSteps();
    }
    // Built from the local entry, since s may dangle after Step. A routine that ended in its first
    // step gives a handle that is not null but already not running.
    return {entry.Slot, entry.Generation};
}

bool RoutineScheduler::Live(Entry e) const {
    return e.Slot < Slots_.size() && Slots_[e.Slot].Generation == e.Generation && Slots_[e.Slot].H &&
           !Slots_[e.Slot].Stopped;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    return !handle.IsNull() && Live(Entry{handle.Slot, handle.Generation});
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(Slots_.begin(), Slots_.end(),
                                             [](const Slot& s) { return s.H && !s.Stopped; }));
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!IsRunning(handle)) return;
    Slots_[handle.Slot].Stopped = true;
    // A routine cannot be torn down while its own body runs; Step frees it when the body yields.
    if (handle.Slot != Current_) Free(handle.Slot);
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
    if (owner == nullptr) return;
    for (uint32_t i = 0; i < Slots_.size(); ++i) {
        Slot& s = Slots_[i];
        if (!s.H || s.Owner != owner || s.Stopped) continue;
        s.Stopped = true;
        // The running routine keeps its flag and is freed once its code has returned, as in Stop.
        if (i != Current_) Free(i);
    }
}

void RoutineScheduler::Free(uint32_t slot) {
    Slot& s = Slots_[slot];
    Routine::Handle h = s.H;
    s.H = {};
    s.Owner = nullptr;
    s.Stopped = false;
    // Makes old handles and Order_ entries for this slot fail in Live, even after the slot is used
    // again. Generation 0 means a null handle, so a wrapped counter skips it.
    ++s.Generation;
    if (s.Generation == 0) s.Generation = 1;
    FreeSlots_.push_back(slot);
    // Destroying the frame runs the destructors of its locals, which may call back into the
    // scheduler, so the slot is put in order first.
    if (h) h.destroy();
}

bool RoutineScheduler::Ready(uint32_t slot) {
    Slot& s = Slots_[slot];
    // Allows one step per frame: a routine last stepped in frame 7 is not ready before frame 8,
    // even for a wait of zero seconds.
    if (Clock_.Frame <= s.LastStepFrame) return false;
    RoutineWait& w = s.H.promise().Wait;
    switch (w.Kind) {
        case WaitKind::NextStep: return true;
        case WaitKind::Frames: return Clock_.Frame >= w.TargetFrame;
        case WaitKind::ScaledSeconds: return Clock_.ScaledTime - w.Start >= static_cast<double>(w.Seconds);
        case WaitKind::UnscaledSeconds: return Clock_.UnscaledTime - w.Start >= static_cast<double>(w.Seconds);
        // A child started by the waiting routine comes later in Order_. If it ends in frame 8, its
        // parent has already been tested in that pass and goes on in frame 9.
        case WaitKind::RoutineEnd: return !IsRunning(w.Other);
        case WaitKind::Until: {
            // An empty predicate counts as fulfilled; calling it would throw.
            if (!w.Predicate) return true;
            const Component* owner = s.Owner;
            // The predicate is user code: it may start routines (the slot table may grow), stop
            // this one, or throw. It counts as this routine's step for what it starts.
            bool ready = false;
            // Makes Stop flag this slot instead of destroying the promise that holds the running
            // predicate, and makes Start defer first steps.
            Current_ = slot;
            try {
                ready = w.Predicate();
            } catch (const std::exception& e) {
                EngineLog::Exception(fmt::format("Routine wait on '{}' threw: {}", OwnerName(owner), e.what()));
                Slots_[slot].Stopped = true;
            } catch (...) {
                EngineLog::Exception(fmt::format("Routine wait on '{}' threw an unknown exception", OwnerName(owner)));
                Slots_[slot].Stopped = true;
            }
            Current_ = UINT32_MAX;
            // Indexes the table again because s may dangle by now. A stopped routine is reported
            // as not ready, and ResumeAll frees it.
            return ready && !Slots_[slot].Stopped;
        }
    }
    return true;
}

void RoutineScheduler::Step(uint32_t slot) {
    Current_ = slot;
    Routine::Handle h = Slots_[slot].H;
    h.resume();
    Current_ = UINT32_MAX;
    Slot& s = Slots_[slot];  // the body may have started routines and grown the slot table
    // A finished coroutine rests at its final suspend point, so its promise and stored error can
    // still be read until Free. Testing done() before Stopped also logs the error of a routine
    // that stopped itself and then threw.
    if (h.done()) {
        if (std::exception_ptr error = h.promise().Error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                EngineLog::Exception(fmt::format("Routine on '{}' threw: {}", OwnerName(s.Owner), e.what()));
            } catch (...) {
                EngineLog::Exception(fmt::format("Routine on '{}' threw an unknown exception", OwnerName(s.Owner)));
            }
        }
        Free(slot);
    } else if (s.Stopped) {
        Free(slot);
    } else {
        s.LastStepFrame = Clock_.Frame;
    }
}

void RoutineScheduler::RunDeferredFirstSteps() {
    // Index loop: a first step may start further routines, which join the end of the list.
    for (size_t i = 0; i < DeferredFirst_.size(); ++i) {
        const Entry e = DeferredFirst_[i];
        if (Live(e)) Step(e.Slot);
    }
    DeferredFirst_.clear();
}

void RoutineScheduler::ResumeAll() {
    // Free does not touch Order_, so entries of ended routines are swept out here, before the walk
    // by index begins.
    std::erase_if(Order_, [this](Entry e) { return !Live(e); });
    // Routines started during the pass are appended beyond this count; they get their first step
    // from RunDeferredFirstSteps instead.
    const size_t count = Order_.size();
    for (size_t i = 0; i < count; ++i) {
        const Entry e = Order_[i];
        if (!Live(e)) continue;
        const Component* owner = Slots_[e.Slot].Owner;
        // Only the stepping is held. Timed waits compare against their recorded start, so one that
        // ran out meanwhile is due in the first pass after the object becomes active again.
        if (owner != nullptr && !owner->Object().ActiveInHierarchy()) continue;
        const bool ready = Ready(e.Slot);
        // The predicate stopped its own routine or threw; with its call over, the slot can be
        // freed.
        if (Slots_[e.Slot].H && Slots_[e.Slot].Stopped) {
            Free(e.Slot);
        } else if (ready) {
            Step(e.Slot);
        }
        // Runs even when the routine was not ready, because its predicate may have started others.
        RunDeferredFirstSteps();
    }
}

}  // namespace platform::engine
