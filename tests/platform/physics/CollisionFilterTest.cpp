#include "platform/physics/CollisionFilter.h"

#include <gtest/gtest.h>

using platform::physics::CanCollide;
using platform::physics::CollisionFilter;

TEST(CollisionFilter, TwoWayRuleAndGroups) {
    struct Case { CollisionFilter a, b; bool meet; };
    const Case cases[] = {
        {{4, 44, 0}, {4, 44, 0}, true},           // monster against monster
        {{4, 8, 0}, {4, 8, 0}, false},            // pushed by the hero only: monsters pass
        {{8, 60, 0}, {4, 8, 0}, true},            // hero against such a monster
        {{4, 4, 0}, {8, 60, 0}, false},           // one way only: the hero wants it, it does not want the hero
        {{0xFFFFFFFFu, 4, 0}, {4, 0, 0}, false},  // collides with nothing: never met, not even by a query
        {{0x80000000u, 0x80000000u, 0}, {0x80000000u, 0x80000000u, 0}, true},  // all 32 bits count
        {{4, 0, 3}, {8, 0, 3}, true},             // same positive group overrides the bits
        {{4, 4, -3}, {4, 4, -3}, false},          // same negative group never meets
        {{4, 4, -3}, {4, 4, -2}, true},           // different groups: the bits decide
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanCollide(c.a, c.b), c.meet) << c.a.BelongsTo << "/" << c.a.CollidesWith << " vs " << c.b.BelongsTo << "/" << c.b.CollidesWith;
        EXPECT_EQ(CanCollide(c.b, c.a), c.meet);
    }
}
