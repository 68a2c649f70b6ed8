#include "platform/ecs/JobPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>
#include <vector>

namespace {

using platform::ecs::BatchFunction;
using platform::ecs::CurrentJob;
using platform::ecs::JobPool;

// Runs of every size back to back, as a frame's loops come: each batch runs exactly once, on a
// thread that knows its batch number, and the caller sees every batch's writes when Run returns.
TEST(JobPoolTest, BackToBackRunsRunEveryBatchOnceWhateverTheWorkers) {
    for (uint32_t workers : {0u, 1u, 3u, 7u}) {
        JobPool pool(workers);
        std::vector<uint32_t> ran(64);
        std::vector<uint32_t> seenBatch(64);
        for (uint32_t run = 0; run < 2000; ++run) {
            const uint32_t batches = run % 64;
            std::fill(ran.begin(), ran.end(), 0u);
            auto fn = [&](uint32_t b) {
                ++ran[b];  // each batch is one thread's alone
                seenBatch[b] = CurrentJob().Batch;
            };
            pool.Run(batches, BatchFunction(fn));
            for (uint32_t b = 0; b < 64; ++b) {
                ASSERT_EQ(ran[b], b < batches ? 1u : 0u) << workers << " workers, run " << run << ", batch " << b;
                if (b < batches) {
                    ASSERT_EQ(seenBatch[b], b);
                }
            }
        }
    }
}

// A loop started inside a batch runs serially on that batch's thread, and the outer loop still
// finishes every batch.
TEST(JobPoolTest, ALoopInsideABatchRunsOnItsThread) {
    JobPool pool(3);
    std::atomic<uint32_t> inner{0};
    std::vector<uint32_t> outer(16);
    auto fn = [&](uint32_t b) {
        const uint32_t worker = CurrentJob().Worker;
        bool sameThread = true;
        auto nested = [&](uint32_t) {
            sameThread &= CurrentJob().Worker == worker;
            inner.fetch_add(1);
        };
        pool.Run(4, BatchFunction(nested));
        EXPECT_TRUE(sameThread);
        EXPECT_EQ(CurrentJob().Batch, b);  // the outer batch's context is back
        ++outer[b];
    };
    pool.Run(16, BatchFunction(fn));
    EXPECT_EQ(inner.load(), 64u);
    EXPECT_EQ(outer, std::vector<uint32_t>(16, 1u));
}

// Workers that have gone to sleep between runs are all woken by the next one: every batch of it
// waits (bounded) until all four threads have a batch at once, which only happens when the caller
// and the three workers all take part.
TEST(JobPoolTest, SleepingWorkersAllJoinTheNextRun) {
    JobPool pool(3);
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // far past any spinning
        std::atomic<uint32_t> started{0};
        std::atomic<uint32_t> met{0};
        auto fn = [&](uint32_t) {
            started.fetch_add(1);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (started.load() < 4 && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
            if (started.load() >= 4) met.fetch_add(1);
        };
        pool.Run(4, BatchFunction(fn));
        EXPECT_EQ(met.load(), 4u) << "round " << round;
    }
}

}  // namespace
