// Runs the started routines: a routine's first step runs when it is started, every later step in
// the once-per-frame resume pass, in start order, at most once per frame. A routine never runs
// inside another routine's step: one started from a routine takes its first step right after the
// starter's step. Stopping a routine, or destroying its owner, ends it before its next step.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Routine.h"

namespace platform::engine {

class Component;

// The clock readings that the waits compare against, set by the engine at the start of a frame.
struct RoutineClock {
    uint64_t Frame = 0;
    double ScaledTime = 0;
    double UnscaledTime = 0;
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // owner may be null (a routine of nobody); a routine whose owner's object is inactive is held.
    RoutineHandle Start(Routine routine, Component* owner);
    void Stop(RoutineHandle handle);
    void StopOwnedBy(const Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const;

    void SetClock(const RoutineClock& clock) { Clock_ = clock; }
    const RoutineClock& Clock() const { return Clock_; }

    // The once-per-frame pass.
    void ResumeAll();

    // Ends every routine without running it again (engine shutdown).
    void Clear();

private:
    struct Slot {
        Routine::Handle H;
        Component* Owner = nullptr;
        uint32_t Generation = 1;
        bool Stopped = false;
        uint64_t LastStepFrame = 0;
    };
    struct Entry {
        uint32_t Slot;
        uint32_t Generation;
    };

    bool Live(Entry e) const;
    bool Ready(uint32_t slot);
    void Step(uint32_t slot);
    void Free(uint32_t slot);
    void RunDeferredFirstSteps();

    std::vector<Slot> Slots_;
    std::vector<uint32_t> FreeSlots_;
    std::vector<Entry> Order_;           // start order; entries of ended routines are skipped
    std::vector<Entry> DeferredFirst_;   // started during another routine's step
    uint32_t Current_ = UINT32_MAX;      // the slot whose step is running
    RoutineClock Clock_;
};

}  // namespace platform::engine
