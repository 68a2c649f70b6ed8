// Multi-frame behaviour of the shared colliders in a real world stepping at 0.02 s.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "battle/Cache/SharedColliders.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using platform::engine::float3;
using namespace platform::physics;

BodyState Body(int32_t index, const ColliderRef& shape, float3 pos, bool dynamic, float mass = 1, float damping = 10) {
    BodyState s;
    s.Entity = {index, 1};
    s.Shape = shape.get();
    s.Position = pos;
    s.HasVelocity = s.HasMass = dynamic;
    s.InverseMass = 1.0f / mass;
    s.LinearDamping = damping;
    return s;
}
float Gap(const BodyState& a, const BodyState& b) { return std::hypot(a.Position.x - b.Position.x, a.Position.y - b.Position.y); }

class PhysicsRules : public ::testing::Test {
protected:
    battle::SharedColliders colliders = battle::BuildSharedColliders();
    PhysicsWorld world;
    std::vector<BodyState> s;
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) world.Step(s);
    }
};

TEST_F(PhysicsRules, CreaturesPushButCharacterSpheresPassEachOther) {
    s = {Body(1, colliders.Sphere_Creature, {0, 0, 0}, true), Body(2, colliders.Sphere_Creature, {0.1f, 0.05f, 0}, true),
         Body(3, colliders.Sphere_Character, {10, 0, 0}, true), Body(4, colliders.Sphere_Character, {10.1f, 0, 0}, true)};
    Run(100);
    EXPECT_GT(Gap(s[0], s[1]), 0.5f - 0.02f);
    EXPECT_NEAR(Gap(s[2], s[3]), 0.1f, 1e-5f);
}

TEST_F(PhysicsRules, HeroStopsAtAStaticCharacterBox) {
    s = {Body(1, colliders.PlayerCollider, {0, 0, 0}, true, 50, 100), Body(2, colliders.Static_Character, {3, 0, 0}, false)};
    for (int i = 0; i < 200; ++i) {
        s[0].LinearVelocity = {4, 0, 0};
        world.Step(s);
    }
    // Box face at 2.5, hero radius 0.15: it stands at the face, within Box2D's slop and skin.
    EXPECT_NEAR(s[0].Position.x, 2.5f - 0.15f, 0.02f);
    EXPECT_EQ(s[1].Position.x, 3.0f);
}

TEST_F(PhysicsRules, DasherWithoutMonsterMaskPassesThroughMonstersAndIsStoppedAgainAfterwards) {
    s = {Body(1, colliders.Sphere_Creature, {0, 0, 0}, true)};
    for (int i = 0; i < 5; ++i) s.push_back(Body(10 + i, colliders.Sphere_Creature, {1.0f + float(i) * 0.5f, 0, 0}, true, 1, 10));
    s[0].Shape = colliders.Sphere_None.get();
    for (int i = 0; i < 60; ++i) {
        s[0].LinearVelocity = {5, 0, 0};
        world.Step(s);
    }
    EXPECT_GT(s[0].Position.x, 4.5f);  // through the whole line
    for (size_t i = 1; i < s.size(); ++i) EXPECT_NEAR(s[i].Position.y, 0.0f, 1e-6f);
    // Its collider restored, the line pushes back: a dasher at the line stops short of passing it.
    s[0].Shape = colliders.Sphere_Creature.get();
    s[0].Position = {0, 0, 0};
    for (size_t i = 1; i < s.size(); ++i) s[i].Position = {1.0f + float(i - 1) * 0.5f, 0, 0};
    for (int i = 0; i < 30; ++i) {
        s[0].LinearVelocity = {5, 0, 0};
        world.Step(s);
    }
    EXPECT_LT(s[0].Position.x, s[1].Position.x);
}

}  // namespace
