#include "platform/ecs/JobPool.h"

#include <chrono>

namespace platform::ecs {

namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// A short wait spins; a longer one lets the core go to another thread, which on a busy machine may
// be the very one holding the batch waited for.
void Relax(int round) {
    if (round < 256) Pause();
    else std::this_thread::yield();
}

// How long an idle worker keeps looking for the next run before it sleeps: longer than the
// serial stretches between a frame's loops at the spawner's cap (the physics step), so that the
// workers are woken about once a frame there rather than after each of those stretches.
constexpr auto kSpinTime = std::chrono::microseconds(1000);

}  // namespace

JobContext& CurrentJob() {
    thread_local JobContext context;
    return context;
}

JobPool::JobPool(uint32_t workers) {
    Threads_.reserve(workers);
    for (uint32_t i = 0; i < workers; ++i) Threads_.emplace_back([this, i] { WorkerMain(i + 1); });
}

JobPool::~JobPool() {
    {
        std::lock_guard lock(Mutex_);
        Stop_.store(true);
    }
    Wake_.notify_all();
    for (std::thread& t : Threads_) t.join();
}

uint32_t JobPool::Drain(uint32_t worker) {
    JobContext& ctx = CurrentJob();
    const JobContext saved = ctx;
    uint32_t ran = 0;
    const bool timing = Timing_.load(std::memory_order_relaxed);
    uint64_t w = Work_.load(std::memory_order_acquire);
    for (;;) {
        const auto batches = static_cast<uint32_t>(w >> 32);
        const auto b = static_cast<uint32_t>(w);
        if (b >= batches) break;
        if (!Work_.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
        // The claim holds the run open until this batch is counted, so the run's function is
        // still the one published with the claimed word.
        ctx.Batch = b;
        ctx.Sequence = 0;
        ctx.Worker = worker;
        if (timing) {
            const auto begin = std::chrono::steady_clock::now();
            (*Current_)(b);
            BatchNs_.fetch_add(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - begin).count()),
                               std::memory_order_relaxed);
        } else {
            (*Current_)(b);
        }
        Finished_.fetch_add(1, std::memory_order_acq_rel);
        ++ran;
        w = Work_.load(std::memory_order_acquire);
    }
    ctx = saved;
    return ran;
}

void JobPool::WorkerMain(uint32_t worker) {
    for (;;) {
        // The generation is read before the work is looked at: a run published after this read
        // moves it, so the sleep below cannot miss that run.
        const uint64_t seen = Generation_.load();
        if (Stop_.load(std::memory_order_relaxed)) return;
        if (Drain(worker) > 0) continue;
        bool moved = false;
        const auto until = std::chrono::steady_clock::now() + kSpinTime;
        for (int i = 0; !Stop_.load(std::memory_order_relaxed); ++i) {
            Relax(i);
            if (Generation_.load() != seen) {
                moved = true;
                break;
            }
            if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) break;
        }
        if (moved) continue;
        std::unique_lock lock(Mutex_);
        Sleeping_.fetch_add(1);
        Wake_.wait(lock, [&] { return Stop_.load() || Generation_.load() != seen; });
        Sleeping_.fetch_sub(1);
        // Woken by the caller of a run (which wakes one, to get back to its batches at once): the
        // others are woken from here, with the lock still held so that none can miss it.
        if (Sleeping_.load() > 0) Wake_.notify_all();
    }
}

void JobPool::Run(uint32_t batches, BatchFunction fn) {
    if (batches == 0) return;
    const bool timing = Timing_.load(std::memory_order_relaxed);
    const auto begin = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    auto ns = [](auto d) { return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()); };
    const bool nested = Running_.load(std::memory_order_acquire);
    if (Threads_.empty() || batches == 1 || nested) {
        JobContext& ctx = CurrentJob();
        const JobContext saved = ctx;
        // The thread keeps its own worker number: a loop nested in a helper's batch must not write
        // into the calling thread's slots (its command stream, its scratch) while that thread runs.
        for (uint32_t b = 0; b < batches; ++b) {
            ctx.Batch = b;
            ctx.Sequence = 0;
            fn(b);
        }
        ctx = saved;
        if (timing && !nested) {
            Stats_.SerialNs += ns(std::chrono::steady_clock::now() - begin);
            Stats_.SerialRuns += 1;
        }
        return;
    }
    Running_.store(true, std::memory_order_release);
    Current_ = &fn;
    Finished_.store(0, std::memory_order_relaxed);
    Work_.store(static_cast<uint64_t>(batches) << 32, std::memory_order_release);
    Generation_.fetch_add(1);
    const bool wake = Sleeping_.load() > 0;
    if (wake) {
        // A worker between its check and its sleep holds the lock: taking it makes the wake land.
        { std::lock_guard lock(Mutex_); }
        Wake_.notify_one();
    }
    const uint32_t own = Drain(0);
    const auto drained = timing ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    for (int i = 0; Finished_.load(std::memory_order_acquire) != batches; ++i) Relax(i);
    Running_.store(false, std::memory_order_release);
    if (timing) {
        const auto end = std::chrono::steady_clock::now();
        Stats_.SharedNs += ns(end - begin);
        Stats_.TailNs += ns(end - drained);
        Stats_.Runs += 1;
        Stats_.Batches += batches;
        Stats_.Wakes += wake ? 1 : 0;
        Stats_.CallerBatches += own;
    }
}

}  // namespace platform::ecs
