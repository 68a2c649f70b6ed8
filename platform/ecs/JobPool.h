// An optional pool of worker threads for per-entity work. A parallel loop splits its range into
// batches fixed by the range alone, so the batches (and every ordering derived from them) are the
// same for any number of workers; the calling thread works too, and with no workers the loop runs
// serially on it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform::ecs {

// What a parallel batch knows about itself; commands recorded inside a batch are ordered by it.
struct JobContext {
    uint32_t Batch = 0;
    uint32_t Sequence = 0;
    uint32_t Worker = 0;  // 0 is the calling thread
};
JobContext& CurrentJob();

// A non-owning reference to a callable, so running a loop never allocates.
class BatchFunction {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, BatchFunction>)
    BatchFunction(F& f) : Object_(&f), Call_([](void* o, uint32_t b) { (*static_cast<F*>(o))(b); }) {}
    void operator()(uint32_t batch) const { Call_(Object_, batch); }

private:
    void* Object_;
    void (*Call_)(void*, uint32_t);
};

class JobPool {
public:
    explicit JobPool(uint32_t workers = 0);
    ~JobPool();
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    uint32_t WorkerCount() const { return static_cast<uint32_t>(Threads_.size()); }
    // Runs fn(b) for every b in [0, batches), returning when all are done. A loop started inside
    // another one runs serially on its caller.
    void Run(uint32_t batches, BatchFunction fn);

    // While on, the wall time of every loop shared out over the workers is summed (a benchmark's
    // split of the frame into its parallel and its serial part).
    // The split of that time: loops shared out, batches run in them, the summed time inside the
    // batches over every thread, the caller's wait for the last helpers once its own share was done,
    // the loops that had to wake a sleeping worker, the batches the caller ran itself; and the loops the caller ran alone (one batch,
    // or no workers) with their time.
    void SetTiming(bool on) { Timing_ = on; }
    struct Timing {
        uint64_t SharedNs = 0;
        uint64_t Runs = 0;
        uint64_t Batches = 0;
        uint64_t BatchNs = 0;
        uint64_t TailNs = 0;
        uint64_t Wakes = 0;
        uint64_t CallerBatches = 0;
        uint64_t SerialRuns = 0;
        uint64_t SerialNs = 0;
    };
    uint64_t SharedNanoseconds() const { return Stats_.SharedNs; }
    Timing Timings() const {
        Timing t = Stats_;
        t.BatchNs = BatchNs_.load(std::memory_order_relaxed);
        return t;
    }
    void ResetTiming() {
        Stats_ = {};
        BatchNs_.store(0, std::memory_order_relaxed);
    }

private:
    void WorkerMain(uint32_t worker);
    // Takes batches of the current run until none is left; how many it ran.
    uint32_t Drain(uint32_t worker);

    std::vector<std::thread> Threads_;
    // Between runs a worker spins a little before it sleeps: a frame's loops come in quick
    // succession, and waking a sleeping thread costs more than most batches.
    std::mutex Mutex_;
    std::condition_variable Wake_;
    std::atomic<uint64_t> Generation_{0};
    std::atomic<bool> Stop_{false};
    std::atomic<uint32_t> Sleeping_{0};
    // The current run's batch count (high half) and next batch to hand out (low half), taken one
    // at a time by compare-and-swap: a thread that claims a batch holds the run open until it has
    // finished it, and a thread that finds none left touches nothing of the run, so the caller
    // waits for the batches alone, never for a helper that merely looked.
    std::atomic<uint64_t> Work_{0};
    const BatchFunction* Current_ = nullptr;
    std::atomic<uint32_t> Finished_{0};
    std::atomic<bool> Running_{false};
    std::atomic<bool> Timing_{false};
    Timing Stats_;
    std::atomic<uint64_t> BatchNs_{0};
};

}  // namespace platform::ecs
