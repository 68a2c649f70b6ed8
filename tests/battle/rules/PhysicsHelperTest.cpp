/*
 * Checks the layer table and the query filters by themselves, then the sliding move, the overlap
 * and the ray casts against a box-shaped wall. The fixture collects bodies in `states` through
 * Place, and the tests hand that list to world.Step before they query. The expected positions
 * follow from the wall's size: placed at x = 5 and 1 wide, it has its near face at 4.5.
 */
#include "battle/rules/PhysicsHelper.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "battle/Cache/SharedColliders.h"
#include "battle/rules/PhysicsLayers.h"

namespace {

using battle::ETeamId;
using battle::PhysicsHelper;
using battle::PhysicsLayers;
using platform::engine::float3;
using namespace platform::physics;

TEST(PhysicsHelper, GetLayerTable) {
    struct Case { int32_t team; int32_t hitSameTeam; uint32_t layer; };
    // Teams 2 and 1 get one layer, 8 or 4, and both (8 | 4 = 12) once hitSameTeam is above 0;
    // negative values count like 0. Any other team listed gets both regardless.
    const Case cases[] = {
        {2, 0, 8}, {2, -1, 8}, {2, 1, 12}, {2, 3, 12},
        {1, 0, 4}, {1, -5, 4}, {1, 1, 12},
        {0, 0, 12}, {0, 1, 12}, {7, 0, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhysicsHelper::GetLayer(ETeamId(c.team), c.hitSameTeam), c.layer) << c.team << "/" << c.hitSameTeam;
}

TEST(PhysicsLayers, QueryFilterFindsBelongingCollidersThatCollide) {
    // The layer goes into CollidesWith while BelongsTo keeps all bits, so the collider's own mask
    // decides the other half of the match.
    const CollisionFilter f = PhysicsLayers::GetFilter(PhysicsLayers::DontMove);
    EXPECT_EQ(f.BelongsTo, 0xFFFFFFFFu);
    EXPECT_EQ(f.CollidesWith, 48u);
    const battle::SharedColliders c = battle::BuildSharedColliders();
    EXPECT_TRUE(CanCollide(f, c.Static_Character->Filter()));   // static monsters are obstacles too
    EXPECT_TRUE(CanCollide(f, c.Static_Creature->Filter()));
    EXPECT_FALSE(CanCollide(f, c.Sphere_Creature->Filter()));
    // The sphere belongs to layer 4 but collides with nothing, and a match needs both directions.
    EXPECT_FALSE(CanCollide(PhysicsLayers::GetFilter(4), Collider::CreateSphere({}, 1, {4, 0, 0})->Filter()));
}

// A wall along x = 5 (a Static_Character-like obstacle, 1 wide, 20 tall) and a mover at the origin.
class PhysicsMove : public ::testing::Test {
protected:
    ColliderRef wall = PhysicsHelper::CreateBoxCollider({}, {1, 20, 1}, PhysicsLayers::Obstacle, PhysicsLayers::Character);
    PhysicsWorld world;
    std::vector<BodyState> states;
    // Adds to the bodies already placed; the world knows of them only after the next Step. Shape
    // is a plain pointer, so `wall` has to outlive the states.
    void Place(float3 at) {
        BodyState s;
        s.Entity = {int32_t(states.size()) + 1, 1};
        s.Shape = wall.get();
        s.Position = at;
        states.push_back(s);
    }
    static float3 Dir(float degreesFromX) {
        const float r = degreesFromX * 0.017453292f;
        return {std::cos(r), std::sin(r), 0};
    }
};

TEST_F(PhysicsMove, FreeHeadOnSlidingAndBlockedBehind) {
    Place({5, 0, 0});
    world.Step(states);
    // With radius 0.15 there is 0.35 left to the face, less than the step of 0.5.
    const float3 from{4, 0, 0.5f};
    // Free: nothing within reach.
    const float3 free = PhysicsHelper::Move(world, {0, 0, 0}, {1, 0, 0}, 0.1f, 0.15f);
    EXPECT_FLOAT_EQ(free.x, 0.1f);
    // Head-on: stays in front of the wall.
    EXPECT_EQ(PhysicsHelper::Move(world, from, {1, 0, 0}, 0.5f, 0.15f), from);
    // Four degrees off still counts as head-on, so there is no creeping sideways.
    EXPECT_EQ(PhysicsHelper::Move(world, from, Dir(4), 0.5f, 0.15f), from);
    // At 30 degrees: slides along the wall, here up the y axis.
    const float3 slid = PhysicsHelper::Move(world, from, Dir(30), 0.5f, 0.15f);
    // The slide keeps the full step length: y grows by 0.5, not by 0.5 * sin(30) = 0.25.
    EXPECT_NEAR(slid.x, 4.0f, 1e-4f);
    EXPECT_NEAR(slid.y, 0.5f, 1e-4f);
    EXPECT_EQ(slid.z, 0.5f);
    const float3 down = PhysicsHelper::Move(world, from, Dir(-30), 0.5f, 0.15f);
    EXPECT_NEAR(down.y, -0.5f, 1e-4f);
    // Head-on with an obstacle behind as well: takes the full step.
    Place({3.2f, 0, 0});
    // The second box spans x from 2.7 to 3.7, which leaves 0.15 between it and the mover's back.
    world.Step(states);
    const float3 squeezed = PhysicsHelper::Move(world, from, {1, 0, 0}, 0.5f, 0.15f);
    EXPECT_FLOAT_EQ(squeezed.x, 4.5f);
}

TEST_F(PhysicsMove, QueriesUseTheLayerFilter) {
    Place({5, 0, 0});
    world.Step(states);
    std::vector<DistanceHit> hits;
    // The sphere reaches x = 3 + 1.5 = 4.5, exactly the face, so touching is enough.
    EXPECT_TRUE(PhysicsHelper::Overlap(world, PhysicsLayers::Obstacle, {3, 0, 0}, 1.5f, hits));
    EXPECT_FALSE(PhysicsHelper::Overlap(world, PhysicsLayers::Monster, {3, 0, 0}, 1.5f, hits));
    CastHit hit;
    ASSERT_TRUE(PhysicsHelper::RayCast(world, PhysicsLayers::DontMove, {0, 1, 0}, {1, 0, 0}, 10, hit));
    EXPECT_NEAR(hit.Position.x, 4.5f, 1e-5f);
    // A ray of length 4 ends 0.5 short of the face.
    EXPECT_FALSE(PhysicsHelper::RayCast(world, PhysicsLayers::DontMove, {0, 1, 0}, {1, 0, 0}, 4, hit));
    std::vector<CastHit> all;
    EXPECT_TRUE(PhysicsHelper::RayCastAll(world, PhysicsLayers::Obstacle, {0, 1, 0}, {1, 0, 0}, 10, all));
    EXPECT_EQ(all.size(), 1u);
}

}  // namespace
