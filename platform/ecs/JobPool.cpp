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

// How long an idle worker keeps looking for the next run before it sleeps.
constexpr auto kSpinTime = std::chrono::microseconds(200);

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

void JobPool::Drain(uint32_t worker) {
    JobContext& ctx = CurrentJob();
    const JobContext saved = ctx;
    for (;;) {
        const uint32_t b = Next_.fetch_add(1, std::memory_order_relaxed);
        if (b >= Batches_) break;
        ctx.Batch = b;
        ctx.Sequence = 0;
        ctx.Worker = worker;
        (*Current_)(b);
        Finished_.fetch_add(1, std::memory_order_acq_rel);
    }
    ctx = saved;
}

void JobPool::WorkerMain(uint32_t worker) {
    uint64_t seen = 0;
    for (;;) {
        uint64_t g = Generation_.load();
        if (g == seen) {
            const auto until = std::chrono::steady_clock::now() + kSpinTime;
            for (int i = 0; g == seen && !Stop_.load(std::memory_order_relaxed); ++i) {
                Relax(i);
                g = Generation_.load();
                if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) break;
            }
        }
        if (g == seen) {
            std::unique_lock lock(Mutex_);
            Sleeping_.fetch_add(1);
            Wake_.wait(lock, [&] { return Stop_.load() || Generation_.load() != seen; });
            Sleeping_.fetch_sub(1);
            g = Generation_.load();
        }
        if (Stop_.load()) return;
        seen = g;
        // Join only the run this generation started, and only while it is open: Run does not
        // return while Busy_ counts us, so nobody drains after the run's state was reset.
        Busy_.fetch_add(1);
        if (Open_.load() && Generation_.load() == g) Drain(worker);
        Busy_.fetch_sub(1);
    }
}

void JobPool::Run(uint32_t batches, BatchFunction fn) {
    if (batches == 0) return;
    if (Threads_.empty() || batches == 1 || Running_.load(std::memory_order_acquire)) {
        JobContext& ctx = CurrentJob();
        const JobContext saved = ctx;
        for (uint32_t b = 0; b < batches; ++b) {
            ctx.Batch = b;
            ctx.Sequence = 0;
            ctx.Worker = 0;
            fn(b);
        }
        ctx = saved;
        return;
    }
    Running_.store(true, std::memory_order_release);
    Current_ = &fn;
    Batches_ = batches;
    Next_.store(0, std::memory_order_relaxed);
    Finished_.store(0, std::memory_order_relaxed);
    Open_.store(true);
    Generation_.fetch_add(1);
    if (Sleeping_.load() > 0) {
        // A worker between its check and its sleep holds the lock: taking it makes the wake land.
        { std::lock_guard lock(Mutex_); }
        Wake_.notify_all();
    }
    Drain(0);
    for (int i = 0; Finished_.load(std::memory_order_acquire) != batches; ++i) Relax(i);
    Open_.store(false);
    for (int i = 0; Busy_.load() != 0; ++i) Relax(i);
    Current_ = nullptr;
    Running_.store(false, std::memory_order_release);
}

}  // namespace platform::ecs
