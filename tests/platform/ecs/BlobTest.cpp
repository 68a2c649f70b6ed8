/*
 * Builds row arrays and a single row, reads them through a copied handle and from four threads at
 * once, then disposes each through one handle.
 */
#include "platform/ecs/Blob.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace platform::ecs;

namespace {
struct Row {
    int32_t Id;
    float Speed;
};
}  // namespace

TEST(BlobTest, BuiltRowArraysAreSharedByReferenceUntilDisposed) {
    BlobArrayBuilder<Row> builder;
    for (int i = 0; i < 1000; ++i) builder.Add({i, i * 0.5f});
    // Changes row 3 from 1.5 before Create, so the built array must show the edit.
    builder[3].Speed = 9;
    BlobArray<Row> rows = builder.Create();
    const BlobArray<Row> copy = rows;  // same rows, no copy of the data
    EXPECT_EQ(&copy[0], &rows[0]);
    ASSERT_EQ(copy.Length(), 1000);
    EXPECT_FLOAT_EQ(copy[3].Speed, 9);

    std::vector<std::thread> readers;
    std::vector<int64_t> sums(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&, t] {
            // Each thread adds only to its own, already sized element, so no lock is needed.
            for (const Row& r : copy) sums[static_cast<size_t>(t)] += r.Id;
        });
    for (auto& r : readers) r.join();
    for (int64_t s : sums) EXPECT_EQ(s, 999 * 1000 / 2);
    // Readers are joined first because copy shares these rows.
    rows.Dispose();
    EXPECT_FALSE(rows.IsCreated());

    BlobArray<Row> empty = BlobArrayBuilder<Row>().Create();
    EXPECT_TRUE(empty.IsCreated());
    EXPECT_EQ(empty.Length(), 0);
    empty.Dispose();

    BlobRef<Row> one = BlobRef<Row>::Create({7, 1});
    EXPECT_EQ(one->Id, 7);
    one.Dispose();
}
