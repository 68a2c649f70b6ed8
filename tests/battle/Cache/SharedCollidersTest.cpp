/*
 * Checks the shape, size, centre and collision filter of the eight colliders that
 * BuildSharedColliders makes, each against one row of a table.
 */
#include "battle/Cache/SharedColliders.h"

#include <gtest/gtest.h>

namespace {

using platform::physics::ColliderRef;
using platform::physics::ColliderType;

TEST(SharedColliders, TheEightColliders) {
    const battle::SharedColliders c = battle::BuildSharedColliders();
    // The size is the radius of a sphere, or the length of all three edges of a box.
    struct Row { const char* name; ColliderRef collider; ColliderType type; float size; uint32_t belongs, collides; };
    // The filter numbers are bit masks: 60 is 4 + 8 + 16 + 32, so PlayerCollider, which belongs to
    // 8, accepts Sphere_Character in 4, whose own mask of 8 accepts it in turn. Bit 64 is used by
    // BulletCollider alone, on both sides.
    const Row rows[] = {
        {"PlayerCollider", c.PlayerCollider, ColliderType::Sphere, 0.15f, 8, 60},
        {"Sphere_Character", c.Sphere_Character, ColliderType::Sphere, 0.5f, 4, 8},
        {"Sphere_Monster", c.Sphere_Monster, ColliderType::Sphere, 0.5f, 4, 4},
        {"Sphere_Creature", c.Sphere_Creature, ColliderType::Sphere, 0.25f, 4, 44},
        {"Sphere_None", c.Sphere_None, ColliderType::Sphere, 0.25f, 4, 8},
        {"Static_Creature", c.Static_Creature, ColliderType::Sphere, 0.5f, 36, 12},
        {"Static_Character", c.Static_Character, ColliderType::Box, 1.0f, 36, 8},
        {"BulletCollider", c.BulletCollider, ColliderType::Sphere, 0.5f, 64, 64},
    };
    for (const Row& r : rows) {
        // Stops the test at a missing collider, before the checks below dereference it.
        ASSERT_NE(r.collider, nullptr) << r.name;
        EXPECT_EQ(r.collider->Type(), r.type) << r.name;
        if (r.type == ColliderType::Sphere) {
            EXPECT_EQ(r.collider->Radius(), r.size) << r.name;
        } else {
            EXPECT_EQ(r.collider->Size(), (platform::engine::float3{r.size, r.size, r.size})) << r.name;
        }
        EXPECT_EQ(r.collider->Center(), (platform::engine::float3{0, 0, 0})) << r.name;
        EXPECT_EQ(r.collider->Filter().BelongsTo, r.belongs) << r.name;
        EXPECT_EQ(r.collider->Filter().CollidesWith, r.collides) << r.name;
        EXPECT_EQ(r.collider->Filter().GroupIndex, 0) << r.name;
    }
}

}  // namespace
