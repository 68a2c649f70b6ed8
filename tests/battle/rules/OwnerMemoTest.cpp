#include "battle/rules/OwnerMemo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/ecs/JobPool.h"

namespace battle {
namespace {

TEST(OwnerMemoTest, AsksAgainOnlyForANewKeyOrAfterAReset) {
    OwnerMemo<int32_t, int32_t> memo;
    memo.Reset(1);
    int32_t asked = 0;
    auto square = [&](int32_t k) {
        return memo.Get(k, [&] {
            ++asked;
            return k * k;
        });
    };
    const struct {
        int32_t Key, Want, AskedSoFar;
    } steps[] = {{3, 9, 1}, {3, 9, 1}, {4, 16, 2}, {3, 9, 3}, {3, 9, 3}};
    for (const auto& s : steps) {
        EXPECT_EQ(square(s.Key), s.Want);
        EXPECT_EQ(asked, s.AskedSoFar);
    }
    memo.Reset(1);
    EXPECT_EQ(square(3), 9);
    EXPECT_EQ(asked, 4);
}

TEST(OwnerMemoTest, EachThreadKeepsItsOwnAnswer) {
    // Keys change every few rows, as owners do between runs of bullets; every row must get its own
    // key's answer whichever thread ran it and whatever that thread asked before.
    constexpr uint32_t kBatches = 256;
    platform::ecs::JobPool pool(3);
    OwnerMemo<uint32_t, uint32_t> memo;
    memo.Reset(pool.WorkerCount() + 1);
    std::vector<uint32_t> got(kBatches, 0);
    std::atomic<uint32_t> asked{0};
    auto batch = [&](uint32_t b) {
        const uint32_t key = (b / 3) % 5;
        got[b] = memo.Get(key, [&] {
            asked.fetch_add(1, std::memory_order_relaxed);
            return key * 100 + 7;
        });
    };
    pool.Run(kBatches, platform::ecs::BatchFunction(batch));
    for (uint32_t b = 0; b < kBatches; ++b) EXPECT_EQ(got[b], (b / 3) % 5 * 100 + 7) << b;
    EXPECT_GE(asked.load(), 5u);  // every key asked at least once
}

}  // namespace
}  // namespace battle
