// The blocks behind per-entity buffers: reused, never handed out twice, passed between threads.
#include "platform/ecs/BufferPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/AllocationCounter.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using platform::ecs::BufferBlocks;

namespace {

std::vector<void*> TakeMany(size_t count, size_t bytes) {
    std::vector<void*> blocks;
    blocks.reserve(count);
    for (size_t i = 0; i < count; ++i) blocks.push_back(BufferBlocks::Take(bytes));
    return blocks;
}

void GiveAll(const std::vector<void*>& blocks, size_t bytes) {
    for (void* b : blocks) BufferBlocks::Give(b, bytes);
}

}  // namespace

// The main thread frees the lists a worker grew: the worker's next lists come from those blocks,
// not from the heap.
TEST(BufferPoolTest, BlocksFreedOnOneThreadServeAnotherWithoutTheHeap) {
    constexpr size_t kBytes = 1000;
    constexpr size_t kCount = 1000;
    GiveAll(TakeMany(kCount, kBytes), kBytes);
    uint64_t fromHeap = ~uint64_t{0};
    std::thread worker([&] {
        std::vector<void*> mine;
        mine.reserve(kCount / 2);
        const uint64_t before = test_support::AllocationCount();
        for (size_t i = 0; i < kCount / 2; ++i) mine.push_back(BufferBlocks::Take(kBytes));
        fromHeap = test_support::AllocationCount() - before;
        GiveAll(mine, kBytes);
    });
    worker.join();
    EXPECT_EQ(fromHeap, 0u);
}

// A thread that ends hands its free blocks on; none is lost with it.
TEST(BufferPoolTest, AnEndingThreadLeavesItsBlocksToTheOthers) {
    constexpr size_t kBytes = 64;
    const size_t before = BufferBlocks::SharedBlocks();
    std::thread worker([] { GiveAll(TakeMany(300, kBytes), kBytes); });
    worker.join();
    EXPECT_GE(BufferBlocks::SharedBlocks(), before + 300);
}

// Threads taking and giving at once never get the same block twice, and a block keeps what its
// holder wrote.
TEST(BufferPoolTest, NoBlockIsHandedOutTwice) {
    constexpr size_t kBytes = 48;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    constexpr size_t kPerRound = 700;
    std::vector<std::vector<void*>> held(kThreads);
    std::vector<int> damaged(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                std::vector<void*> blocks = TakeMany(kPerRound, kBytes);
                for (void* b : blocks) std::memset(b, t + 1, kBytes);
                for (void* b : blocks)
                    for (size_t i = 0; i < kBytes; ++i)
                        if (static_cast<unsigned char*>(b)[i] != t + 1) ++damaged[static_cast<size_t>(t)];
                if (r + 1 < kRounds) GiveAll(blocks, kBytes);
                else held[static_cast<size_t>(t)] = std::move(blocks);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    std::set<void*> distinct;
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(damaged[static_cast<size_t>(t)], 0) << "thread " << t;
        distinct.insert(held[static_cast<size_t>(t)].begin(), held[static_cast<size_t>(t)].end());
    }
    EXPECT_EQ(distinct.size(), kThreads * kPerRound);
    for (const std::vector<void*>& blocks : held) GiveAll(blocks, kBytes);
}

// A size's blocks grow by a fraction of what they are, as a table does: reaching thousands of blocks
// takes a few dozen growths, not one per chain, and what was made stays within a quarter (and a
// chain) of what was asked for.
TEST(BufferPoolTest, ASizeGrowsByAQuarterOfItsBlocks) {
    constexpr size_t kBytes = 6000;  // the 8 KiB blocks: 8 to a chain
    constexpr size_t kTaken = 1600;
    const size_t before = BufferBlocks::CarvedBlocks(kBytes);
    std::vector<void*> blocks;
    blocks.reserve(kTaken);
    int growths = 0;
    size_t carved = before;
    for (size_t i = 0; i < kTaken; ++i) {
        blocks.push_back(BufferBlocks::Take(kBytes));
        const size_t now = BufferBlocks::CarvedBlocks(kBytes);
        growths += now != carved ? 1 : 0;
        carved = now;
    }
    EXPECT_LE(growths, 30);  // a chain at a time: 200
    EXPECT_LE(carved, before + kTaken + kTaken / 4 + 8);
    GiveAll(blocks, kBytes);
}

// A size few lists use grows by several chains at a time, not by a quarter of its few chains (one):
// threads that each take their first block of it, one after another, share a couple of growths.
TEST(BufferPoolTest, ThreadsFirstBlocksOfARareSizeShareAFewGrowths) {
    constexpr size_t kBytes = 2000;  // the 2 KiB blocks, 32 to a chain; no other test here takes them
    constexpr int kThreads = 8;
    const size_t before = BufferBlocks::CarvedBlocks(kBytes);
    // The threads take in turn and stay alive until all have taken, as a pool's workers do, so
    // each keeps the rest of its chain.
    std::atomic<int> turn{0};
    std::atomic<int> growths{0};
    std::vector<void*> held(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (turn.load() != t) std::this_thread::yield();
            const size_t carved = BufferBlocks::CarvedBlocks(kBytes);
            held[static_cast<size_t>(t)] = BufferBlocks::Take(kBytes);
            if (BufferBlocks::CarvedBlocks(kBytes) != carved) ++growths;
            turn.store(t + 1);
            while (turn.load() != kThreads) std::this_thread::yield();
        });
    }
    for (std::thread& th : threads) th.join();
    // Eight threads holding a chain each need eight chains: two growths of four, where a quarter
    // of what was made (one chain while fewer than eight were) made eight growths.
    EXPECT_LE(growths.load(), 2);
    EXPECT_LE(BufferBlocks::CarvedBlocks(kBytes) - before, size_t{8 * 32});
    for (void* b : held) BufferBlocks::Give(b, kBytes);
}

// A growth's chains go to the depot while other threads take from it, and blocks freed on the main
// thread come back to it at the same time: no block reaches two holders, and each keeps what its
// holder wrote.
TEST(BufferPoolTest, ChainsGrownWhileOtherThreadsTakeAreHandedOutOnce) {
    constexpr size_t kBytes = 3000;  // the 4 KiB blocks, 16 to a chain
    constexpr int kWorkers = 6;
    constexpr size_t kEach = 400;
    std::vector<std::vector<void*>> held(kWorkers);
    std::vector<int> damaged(kWorkers, 0);
    // The main thread's blocks, freed while the workers grow theirs: the depot gets them back
    // chain by chain as the workers draw it down.
    std::vector<void*> freed = TakeMany(kEach * 2, kBytes);
    for (void* b : freed) std::memset(b, 0xEE, kBytes);
    std::vector<std::thread> threads;
    for (int t = 0; t < kWorkers; ++t) {
        threads.emplace_back([&, t] {
            std::vector<void*>& mine = held[static_cast<size_t>(t)];
            mine.reserve(kEach);
            for (size_t i = 0; i < kEach; ++i) {
                void* b = BufferBlocks::Take(kBytes);
                std::memset(b, t + 1, kBytes);
                mine.push_back(b);
            }
            for (void* b : mine)
                for (size_t i = 0; i < kBytes; i += 97)
                    if (static_cast<unsigned char*>(b)[i] != t + 1) ++damaged[static_cast<size_t>(t)];
        });
    }
    GiveAll(freed, kBytes);
    for (std::thread& th : threads) th.join();
    std::set<void*> distinct;
    for (int t = 0; t < kWorkers; ++t) {
        EXPECT_EQ(damaged[static_cast<size_t>(t)], 0) << "thread " << t;
        distinct.insert(held[static_cast<size_t>(t)].begin(), held[static_cast<size_t>(t)].end());
    }
    EXPECT_EQ(distinct.size(), kWorkers * kEach);
    for (const std::vector<void*>& blocks : held) GiveAll(blocks, kBytes);
}

// Workers take blocks of a small size and the main thread gives them back, round after round, as
// bullets' hit lists are: what the threads hold between rounds stays well within the first
// growth, so the size grows once, however the workers' chains happen to run out together.
TEST(BufferPoolTest, ASmallSizeTakenOnWorkersAndFreedOnTheMainThreadGrowsOnce) {
    constexpr size_t kBytes = 100;  // the 128-byte blocks; no other test here takes them
    constexpr int kWorkers = 8;
    constexpr size_t kEach = 40;
    constexpr int kRounds = 60;
    const size_t before = BufferBlocks::CarvedBlocks(kBytes);
    std::vector<std::vector<void*>> held(kWorkers);
    std::barrier sync(kWorkers + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kWorkers; ++t) {
        threads.emplace_back([&, t] {
            std::vector<void*>& mine = held[static_cast<size_t>(t)];
            mine.reserve(kEach);
            for (int r = 0; r < kRounds; ++r) {
                for (size_t i = 0; i < kEach; ++i) mine.push_back(BufferBlocks::Take(kBytes));
                sync.arrive_and_wait();  // taken
                sync.arrive_and_wait();  // given back
            }
        });
    }
    size_t afterFirstRound = 0;
    for (int r = 0; r < kRounds; ++r) {
        sync.arrive_and_wait();
        if (r == 0) afterFirstRound = BufferBlocks::CarvedBlocks(kBytes);
        for (std::vector<void*>& blocks : held) {
            GiveAll(blocks, kBytes);
            blocks.clear();
        }
        sync.arrive_and_wait();
    }
    for (std::thread& th : threads) th.join();
    // 320 blocks in use at a time, 24,000 taken in all: the first growth (256 KiB, 2,048 blocks)
    // serves every round. With 256 blocks to a chain, the workers' chains ran out together every
    // few rounds and the size grew to 4,096 blocks, then further.
    EXPECT_LE(afterFirstRound - before, size_t{2048});
    EXPECT_EQ(BufferBlocks::CarvedBlocks(kBytes), afterFirstRound);
}

#if defined(__SANITIZE_ADDRESS__)
// A buffer read after its entity went is still caught: a free block is poisoned, and unpoisoned
// again when handed out.
TEST(BufferPoolTest, AFreeBlockIsPoisonedUntilHandedOutAgain) {
    for (size_t bytes : {size_t{16}, size_t{200}, size_t{4096}}) {
        std::vector<void*> blocks = TakeMany(600, bytes);  // past a thread's own chains, into the depot
        GiveAll(blocks, bytes);
        for (void* b : blocks) EXPECT_TRUE(__asan_address_is_poisoned(b)) << bytes;
        void* again = BufferBlocks::Take(bytes);
        EXPECT_FALSE(__asan_region_is_poisoned(again, bytes)) << bytes;
        BufferBlocks::Give(again, bytes);
    }
}
#endif
