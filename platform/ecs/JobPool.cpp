#include "platform/ecs/JobPool.h"

namespace platform::ecs {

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
        Stop_ = true;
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
        {
            std::unique_lock lock(Mutex_);
            // Join only a run in progress: Run cannot end while Busy_ counts us, so nobody drains
            // after the run's state was reset.
            Wake_.wait(lock, [&] { return Stop_ || (Generation_ != seen && Current_ != nullptr); });
            if (Stop_) return;
            seen = Generation_;
            ++Busy_;
        }
        Drain(worker);
        {
            std::lock_guard lock(Mutex_);
            --Busy_;
        }
        Done_.notify_all();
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
    {
        std::lock_guard lock(Mutex_);
        Current_ = &fn;
        Batches_ = batches;
        Next_.store(0, std::memory_order_relaxed);
        Finished_.store(0, std::memory_order_relaxed);
        ++Generation_;
    }
    Wake_.notify_all();
    Drain(0);
    std::unique_lock lock(Mutex_);
    // Every batch finished and no worker still inside Drain (it may be about to read Current_).
    Done_.wait(lock, [&] { return Finished_.load(std::memory_order_acquire) == Batches_ && Busy_ == 0; });
    Current_ = nullptr;
    Running_.store(false, std::memory_order_release);
}

}  // namespace platform::ecs
