// The watchdog behind ScriptLimits: a thread that asks the engine to interrupt while a call is
// armed, the interrupt check that ends a call past its time or memory budget, and the promise-job
// queue that can drop what is pending once a drain was stopped. Engine-side; only this module's
// sources include it.
#pragma once

#include <jsapi.h>

#include <js/Promise.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/js/ScriptLimits.h"

namespace platform::js::detail {

struct EnvironmentState;

// Bytes the process has allocated and not freed (malloc, or the sanitizer's allocator), plus the
// engine's garbage-collected heap, which lives in mapped chunks outside malloc.
size_t MemoryInUse(JSContext* cx);

// Requests an interrupt every millisecond while armed; sleeps once it has been disarmed for
// kLingerTicks of them. A host arms it several times a frame for calls of a few microseconds:
// while it still ticks, arming and disarming are two stores, with no lock the ticking thread may
// hold (it may be off its core on a busy machine) and no wake-up to send.
class Watchdog {
public:
    static constexpr int kLingerTicks = 100;

    explicit Watchdog(JSContext* cx);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    void Arm();
    void Disarm();

private:
    void Run();
    JSContext* Cx_;
    std::mutex Mutex_;
    std::condition_variable Wake_;
    // Sequentially consistent, both: Arm stores Armed_ then reads Sleeping_, the thread stores
    // Sleeping_ then reads Armed_ (under Mutex_), so one of the two sees the other's store.
    std::atomic<bool> Armed_{false};
    std::atomic<bool> Sleeping_{false};
    bool Quit_ = false;  // under Mutex_
    std::thread Thread_;
};

// The time and memory accounting of the calls into the scripts. Calls nest (a host function that
// calls back into a script): the outermost call's budget holds for all of them.
struct CallLimiter {
    ScriptLimits Limits;
    std::unique_ptr<Watchdog> Dog;
    int Depth = 0;
    int64_t DeadlineNs = 0;   // 0 while no call is armed
    int64_t BudgetMs = 0;
    size_t Base = 0;          // MemoryInUse when the outermost call began
    bool Measured = false;    // Base is taken
    size_t Retained = 0;      // what earlier calls left behind, by the same measure
    ScriptStop Stop = ScriptStop::None;
    std::string Stack;        // the script's stack where it was stopped
    std::string What;         // the outermost call's name
};

// Arms the limits for one call into the scripts while it lives.
class ArmedCall {
public:
    // A light call (a property read) measures memory only once it has run for a tick, so that the
    // many short ones cost no allocator walk; callbacks measure at once.
    ArmedCall(EnvironmentState& env, int64_t budgetMs, std::string_view what, bool light = false);
    ~ArmedCall();
    ArmedCall(const ArmedCall&) = delete;
    ArmedCall& operator=(const ArmedCall&) = delete;

private:
    EnvironmentState& Env_;
};

// The engine's interrupt hook: false ends the running script.
bool OnInterrupt(JSContext* cx);

// Promise jobs in the order the engine queues them, drained by the host once per frame.
class HostJobQueue final : public JS::JobQueue {
public:
    JSObject* getIncumbentGlobal(JSContext* cx) override;
    bool enqueuePromiseJob(JSContext* cx, JS::HandleObject promise, JS::HandleObject job,
                           JS::HandleObject allocationSite, JS::HandleObject incumbentGlobal) override;
    void runJobs(JSContext* cx) override;
    bool empty() const override { return Jobs_.empty(); }
    ::js::UniquePtr<SavedJobQueue> saveJobQueue(JSContext*) override;

    // Runs every job, and the jobs they queue; a job that throws is reported and the next runs.
    // When a job is stopped by the limits, the rest are dropped: false, with their count.
    bool Drain(EnvironmentState& env, size_t& dropped);
    void Clear() { Jobs_.clear(); }

private:
    std::deque<std::unique_ptr<JS::PersistentRootedObject>> Jobs_;
    bool Draining_ = false;
};

}  // namespace platform::js::detail
