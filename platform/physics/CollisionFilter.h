// Which colliders may meet: 32 belongs-to and 32 collides-with bits, and a group index that
// overrides the bits for two colliders of the same non-zero group.
#pragma once

#include <cstdint>

namespace platform::physics {

struct CollisionFilter {
    uint32_t BelongsTo = 0xFFFFFFFFu;
    uint32_t CollidesWith = 0xFFFFFFFFu;
    // Same non-zero group: a positive group always meets, a negative group never does.
    int32_t GroupIndex = 0;

    friend constexpr bool operator==(const CollisionFilter&, const CollisionFilter&) = default;
};

// Two filters meet when each one's belongs-to shares a bit with the other's collides-with. Queries
// use the same rule with their own filter, so a collider that collides with nothing is never found.
constexpr bool CanCollide(const CollisionFilter& a, const CollisionFilter& b) {
    if (a.GroupIndex == b.GroupIndex && a.GroupIndex != 0) return a.GroupIndex > 0;
    return (a.BelongsTo & b.CollidesWith) != 0 && (b.BelongsTo & a.CollidesWith) != 0;
}

}  // namespace platform::physics
