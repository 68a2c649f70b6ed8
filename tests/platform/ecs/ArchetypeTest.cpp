// A table's rows across its growth, and when it grows.
#include "platform/ecs/Archetype.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "TestComponents.h"
#include "tests/support/AllocationCounter.h"

using namespace ecs_test;
using namespace platform::ecs;

namespace {

std::vector<TypeId> SortedTypes() {
    std::vector<TypeId> types{TypeIdOf<Position>(), TypeIdOf<Health>()};
    std::sort(types.begin(), types.end());
    return types;
}

// What row i holds: distinct bits in every row, so a row copied wrong or lost shows.
Position PositionOf(uint32_t i) { return {static_cast<float>(i) * 0.5f + 0.25f, -static_cast<float>(i)}; }
Health HealthOf(uint32_t i) { return {static_cast<int32_t>(i * 2654435761u)}; }

void Push(Archetype& a, uint32_t i) {
    const uint32_t row = a.PushRow(Entity{static_cast<int32_t>(i), 1});
    *static_cast<Position*>(a.Get(TypeIdOf<Position>(), row)) = PositionOf(i);
    *static_cast<Health*>(a.Get(TypeIdOf<Health>(), row)) = HealthOf(i);
}

// Every row still holds, bit for bit, what was written for the entity in it.
void ExpectRowsKept(Archetype& a) {
    for (uint32_t row = 0; row < a.Count(); ++row) {
        const auto i = static_cast<uint32_t>(a.Entities()[row].Index);
        const Position p = *static_cast<Position*>(a.Get(TypeIdOf<Position>(), row));
        const Health h = *static_cast<Health*>(a.Get(TypeIdOf<Health>(), row));
        const Position expected = PositionOf(i);
        ASSERT_EQ(std::memcmp(&p, &expected, sizeof p), 0) << "row " << row;
        ASSERT_EQ(h.Value, HealthOf(i).Value) << "row " << row;
    }
}

}  // namespace

// A count that climbs to just below a capacity and then swings around it gets its growth on the way
// up: the swing's peaks past the capacity neither grow the table nor touch the heap, and every row
// keeps its values through the growths and the swing.
TEST(ArchetypeTest, ACountSwingingJustBelowACapacityGrewOnTheWayUp) {
    Archetype a(0, SortedTypes(), false);
    uint32_t next = 0;
    while (a.Count() < 1900) Push(a, next++);
    const uint32_t capacity = a.Capacity();
    EXPECT_GT(capacity, 2048u);
    const uint64_t before = test_support::AllocationCount();
    for (int swing = 0; swing < 20; ++swing) {
        while (a.Count() < 2100) Push(a, next++);
        for (uint32_t k = 0; k < 300; ++k) a.RemoveRow((k * 7919u) % a.Count());
    }
    EXPECT_EQ(test_support::AllocationCount() - before, 0u);
    EXPECT_EQ(a.Capacity(), capacity);
    ExpectRowsKept(a);
}

// A large table grows only when a few hundred rows are left, not a quarter: its rows are not
// doubled far ahead of their need, and they survive every growth bit for bit.
TEST(ArchetypeTest, ALargeTableKeepsABoundedHeadroom) {
    Archetype a(0, SortedTypes(), false);
    for (uint32_t i = 0; i < 65000; ++i) Push(a, i);
    EXPECT_EQ(a.Capacity(), 65536u);
    ExpectRowsKept(a);
    for (uint32_t i = 65000; a.Capacity() == 65536u; ++i) Push(a, i);
    EXPECT_GT(a.Count(), 65536u - 256u);
    EXPECT_LT(a.Count(), 65536u);
    EXPECT_EQ(a.Capacity(), 131072u);
    ExpectRowsKept(a);
}
