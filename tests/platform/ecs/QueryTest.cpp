/*
 * Checks which entities a query matches, how it numbers them, and what loop bodies and lookups can
 * read and write. Each test fills its own World with entities whose component sets and enable
 * flags differ, then compares a query's array, count or loop trace with values worked out by hand.
 * Health.Value often serves as a row label: a body uses it as a vector slot, so the test can tell
 * afterwards which entities were visited.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "TestComponents.h"

using namespace ecs_test;
using namespace platform::ecs;

TEST(QueryTest, FiltersByPresenceAndEnabledState) {
    World w;
    const Entity plain = w.CreateEntity(Health{1});
    const Entity stunned = w.CreateEntity(Health{2}, Stunned{});
    const Entity recovered = w.CreateEntity(Health{3}, Stunned{});
    // The component stays on the entity with its flag off, which separates "has it" from "has it
    // enabled" in the filters below.
    w.SetComponentEnabled<Stunned>(recovered, false);
    const Entity tpl = w.CreateEntity(Health{4}, TemplateTag{});

    auto entities = [&](auto q) {
        std::vector<Entity> out;
        q.ToEntityArray(out);
        return out;
    };
    using V = std::vector<Entity>;
    EXPECT_EQ(entities(w.Query<const Health>()), (V{plain, stunned, recovered}));
    EXPECT_EQ(entities(w.Query<const Health>().WithAll<Stunned>()), (V{stunned}));
    // A disabled component counts as absent, so recovered passes WithNone. With IncludeDisabled
    // both filters go by presence alone, and recovered changes sides.
    EXPECT_EQ(entities(w.Query<const Health>().WithNone<Stunned>()), (V{plain, recovered}));
    EXPECT_EQ(entities(w.Query<const Health>().WithAll<Stunned>().IncludeDisabled()), (V{stunned, recovered}));
    EXPECT_EQ(entities(w.Query<const Health>().WithNone<Stunned>().IncludeDisabled()), (V{plain}));
    EXPECT_EQ(entities(w.Query<const Health>().IncludeTemplates()), (V{plain, stunned, recovered, tpl}));
    EXPECT_EQ(w.Query<const Health>().WithNone<Stunned>().Count(), 2);
    EXPECT_EQ(w.Query<Stunned>().First(), stunned);
}

TEST(QueryTest, IndicesCountMatchingEntitiesAndAgreeWithParallelRuns) {
    World w;
    w.SetWorkerCount(4);
    for (int i = 0; i < 5000; ++i) {
        const Entity e = w.CreateEntity(Health{i}, Stunned{});
        w.SetComponentEnabled<Stunned>(e, i % 3 == 0);
        // Every fifth entity moves to a second table, so the index must run on from one table into
        // the next.
        if (i % 5 == 0) w.AddComponent<Marker>(e);
    }
    // The -1 stays in the slots of skipped entities, so the final comparison also shows that both
    // loops leave out the same ones.
    std::vector<int32_t> serial(5000, -1), parallel(5000, -1);
    auto q = w.Query<const Health, const Stunned>();
    int32_t expected = 0;
    q.ForEach([&](Entity, int32_t index, const Health& h, const Stunned&) {
        // Indices must be 0, 1, 2 and so on without gaps, although two rows in three are disabled.
        // After the loop, expected holds the number of visits.
        EXPECT_EQ(index, expected++);
        serial[static_cast<size_t>(h.Value)] = index;
    });
    EXPECT_EQ(expected, q.Count());
    // Each body writes the slot of its own Health value, so no two threads touch the same element.
    q.ParallelForEach([&](Entity, int32_t index, const Health& h, const Stunned&) { parallel[static_cast<size_t>(h.Value)] = index; });
    EXPECT_EQ(serial, parallel);
}

// The look-ahead loop runs the body over exactly the rows and indices ForEach gives, and before a
// row's body it has handed that row, and every row of its table up to eight ahead, to the far
// stage once and (after it) to the near stage once; rows the enabled filters leave out are
// looked at too (here no run of them is longer than the look-ahead, so every row is seen), and a
// table shorter than the look-ahead is covered.
TEST(QueryTest, TheLookAheadLoopSeesTheRowsAheadOnceBeforeTheBody) {
    World w;
    for (int i = 0; i < 40; ++i) {
        const Entity e = w.CreateEntity(Health{i}, Stunned{});
        w.SetComponentEnabled<Stunned>(e, i % 3 != 1);
        if (i >= 35) w.AddComponent<Marker>(e);  // a second table of five rows
    }
    auto q = w.Query<const Health, const Stunned>();
    std::vector<std::pair<int32_t, int32_t>> plain, ahead;
    q.ForEach([&](Entity, int32_t index, const Health& h, const Stunned&) { plain.push_back({index, h.Value}); });
    std::vector<int> farSeen(40, 0), nearSeen(40, 0);
    auto far = [&](const Health& h, const Stunned&) { ++farSeen[static_cast<size_t>(h.Value)]; };
    auto near = [&](const Health& h, const Stunned&) {
        EXPECT_EQ(farSeen[static_cast<size_t>(h.Value)], 1) << "near before far at row of " << h.Value;
        ++nearSeen[static_cast<size_t>(h.Value)];
    };
    q.ForEachAhead<8, 3>(far, near, [&](Entity, int32_t index, const Health& h, const Stunned&) {
        ahead.push_back({index, h.Value});
        EXPECT_EQ(nearSeen[static_cast<size_t>(h.Value)], 1) << h.Value;
        // Values follow row order within a table: 0 to 34 in the first, 35 to 39 in the second. At
        // value 30 the check covers 30 to 34, at 36 it covers 36 to 39.
        const int tableEnd = h.Value < 35 ? 35 : 40;
        for (int v = h.Value; v < std::min(h.Value + 9, tableEnd); ++v)
            EXPECT_EQ(farSeen[static_cast<size_t>(v)], 1) << "row of " << v << " when at " << h.Value;
    });
    EXPECT_EQ(ahead, plain);
    // Thirteen of the 40 rows are disabled and get no body call, yet they too must be seen once by
    // each stage.
    EXPECT_EQ(farSeen, std::vector<int>(40, 1));
    EXPECT_EQ(nearSeen, std::vector<int>(40, 1));
}

TEST(QueryTest, NewArchetypesJoinExistingQueries) {
    World w;
    auto q = w.Query<Health>();
    EXPECT_EQ(q.Count(), 0);
    const Entity e = w.CreateEntity(Health{1});
    // Entity 1 moves to another archetype and must be counted there once: 1 + 2 = 3.
    w.AddComponent(e, Position{});
    w.CreateEntity(Health{2}, Velocity{});
    int sum = 0;
    q.ForEach([&](Health& h) { sum += h.Value; });
    EXPECT_EQ(sum, 3);
}

TEST(QueryTest, BuffersInQueriesAndLookups) {
    World w;
    const Entity a = w.CreateEntity(Health{1});
    w.AddBuffer<Hit>(a).Add({5});
    w.CreateEntity(Health{2});
    int total = 0;
    w.Query<const Health, Buffer<Hit>>().ForEach([&](const Health&, DynamicBuffer<Hit> hits) {
        for (const Hit& h : hits) total += h.Damage;
        // Appended after the sum is taken, so total stays 5. This changes the buffer's contents
        // and not the entity's component set, and the length of 2 below shows it reached the
        // stored buffer.
        hits.Add({1});
    });
    EXPECT_EQ(total, 5);
    const BufferLookup<Hit> hits = w.LookupBuffer<Hit>();
    EXPECT_EQ(hits[a].Length(), 2);
    const ComponentLookup<Stunned> stunned = w.Lookup<Stunned>();
    // Added after the lookup was made: the lookup must find the entity where it is now.
    w.AddComponent(a, Stunned{3});
    EXPECT_TRUE(stunned.IsEnabled(a));
    stunned.SetEnabled(a, false);
    EXPECT_FALSE(stunned.IsEnabled(a));
    EXPECT_TRUE(stunned.HasComponent(a));
    stunned[a].Remaining = 7;
    EXPECT_FLOAT_EQ(w.GetComponent<Stunned>(a).Remaining, 7.0f);
}
