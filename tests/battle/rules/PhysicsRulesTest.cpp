// Multi-frame behaviour of the shared colliders and body rules in a real world stepping at 0.02 s.
#include <cmath>
#include <cstring>
#include <vector>

#include "BattlePhysicsWorld.h"
#include "platform/engine/EngineLog.h"

namespace {

using namespace battle_test;
using battle::PhysicsHelper;
using platform::physics::BodyDamping;
using platform::physics::BodyGravityFactor;
using platform::physics::BodyMass;
using platform::physics::BodyWorldIndex;

// Distance in the xy plane; z is left out.
float Gap(float3 a, float3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

class PhysicsRules : public BattlePhysicsWorld {};

// The pairs stand 10 apart so they can't disturb each other. Both start overlapping, and 100
// frames are 2 seconds of simulated time.
TEST_F(PhysicsRules, CreaturesPushButCharacterSpheresPassEachOther) {
    const Entity a = Monster({0, 0, 0}, colliders.Sphere_Creature);
    const Entity b = Monster({0.1f, 0.05f, 0}, colliders.Sphere_Creature);
    const Entity c = Monster({10, 0, 0}, colliders.Sphere_Character);
    const Entity d = Monster({10.1f, 0, 0}, colliders.Sphere_Character);
    Frames(100);
    // Two creature spheres of radius 0.25 come to rest 0.5 apart; the 0.02 leaves room for the
    // overlap the solver tolerates.
    EXPECT_GT(Gap(At(a), At(b)), 0.5f - 0.02f);
    EXPECT_NEAR(Gap(At(c), At(d)), 0.1f, 1e-5f);
}

TEST_F(PhysicsRules, HeroStopsAtAStaticCharacterBox) {
    const Entity hero = Hero({0, 0, 0});
    const Entity box = Monster({3, 0, 0}, colliders.Static_Character, MotionType::Static);
    for (int i = 0; i < 200; ++i) {
        // Set anew before each step, since contact and damping eat the speed. Unhindered, 200
        // steps of 0.02 s at 4 would cover 16 units, far beyond the box.
        world.GetComponent<BodyVelocity>(hero).Linear = {4, 0, 0};
        Frames(1);
    }
    // Box face at 2.5, hero radius 0.15: it stands at the face, within Box2D's slop and skin.
    EXPECT_NEAR(At(hero).x, 2.5f - 0.15f, 0.02f);
    EXPECT_EQ(At(box).x, 3.0f);
    // Static monsters are obstacles to the sliding move as well.
    EXPECT_EQ(PhysicsHelper::Move(Physics(), At(hero), {1, 0, 0}, 0.1f, PhysicsHelper::PLAYER_RADIUS), At(hero));
}

TEST_F(PhysicsRules, DasherWithoutMonsterPassesThroughMonstersAndIsStoppedAgainAfterwards) {
    const Entity dasher = Monster({0, 0, 0}, colliders.Sphere_Creature);
    std::vector<Entity> line;
    // Centres at 1.0, 1.5, up to 3.0 are two radii apart, so the spheres just touch: a closed line
    // that doesn't push itself apart.
    for (int i = 0; i < 5; ++i) line.push_back(Monster({1.0f + float(i) * 0.5f, 0, 0}, colliders.Sphere_Creature));
    Frames(1);
    auto velocities = world.Lookup<BodyVelocity>();
    platform::ecs::CommandBuffer ecb(world);
    // A speed in both axes, so that the zero checked below can only come from DisablePhysics; no
    // frame runs in between.
    world.GetComponent<BodyVelocity>(dasher).Linear = {9, 9, 0};
    PhysicsHelper::DisablePhysics(dasher, colliders, app::ECollisionType::Dynamic_All, velocities, ecb, false);
    // The collider is checked after playback, because the change may still be waiting in the
    // command buffer until then.
    ecb.Playback();
    EXPECT_EQ(world.GetComponent<BodyCollider>(dasher).Value, colliders.Sphere_None);
    EXPECT_EQ(world.GetComponent<BodyVelocity>(dasher).Linear, (float3{0, 0, 0}));  // stopped
    // 60 steps of 0.02 s at 5 make 6 units, enough to pass the last sphere at 3.0 and the bound of
    // 4.5.
    for (int i = 0; i < 60; ++i) {
        world.GetComponent<BodyVelocity>(dasher).Linear = {5, 0, 0};
        Frames(1);
    }
    EXPECT_GT(At(dasher).x, 4.5f);  // through the whole line
    // A contact would have knocked the spheres sideways or along; their y shows no trace of one.
    for (Entity m : line) EXPECT_NEAR(At(m).y, 0.0f, 1e-6f);

    PhysicsHelper::EnablePhysics(dasher, colliders, app::ECollisionType::Dynamic_All, velocities, ecb);
    ecb.Playback();
    EXPECT_EQ(world.GetComponent<BodyCollider>(dasher).Value, colliders.Sphere_Creature);
    // Back in front of the line, it is stopped by it again.
    world.GetComponent<EntityTransform>(dasher).Position = {0, 0, 0};
    // Unhindered this would be 3 units, well past the first sphere. The check compares with where
    // that sphere is now, since it is a moving body and may have been pushed along.
    for (int i = 0; i < 30; ++i) {
        world.GetComponent<BodyVelocity>(dasher).Linear = {5, 0, 0};
        Frames(1);
    }
    EXPECT_LT(At(dasher).x, At(line[0]).x);
}

TEST_F(PhysicsRules, DashCollidersByCollisionType) {
    struct Case { app::ECollisionType type; bool withMonster; ColliderRef during, after; };
    // withMonster picks the collider only for Dynamic_All and Dynamic_Character; the last two rows
    // keep theirs throughout. `after` follows from the type, not from what the entity wore before:
    // the Dynamic_Character rows start with Sphere_Creature and end with Sphere_Character.
    const Case cases[] = {
        {app::ECollisionType::Dynamic_All, true, colliders.Sphere_Monster, colliders.Sphere_Creature},
        {app::ECollisionType::Dynamic_All, false, colliders.Sphere_None, colliders.Sphere_Creature},
        {app::ECollisionType::Dynamic_Character, false, colliders.Sphere_None, colliders.Sphere_Character},
        {app::ECollisionType::Dynamic_Character, true, colliders.Sphere_Monster, colliders.Sphere_Character},
        {app::ECollisionType::Static_All, false, colliders.Static_Creature, colliders.Static_Creature},
        {app::ECollisionType::Dynamic_None, false, colliders.Sphere_Creature, colliders.Sphere_Creature},
    };
    auto velocities = world.Lookup<BodyVelocity>();
    platform::ecs::CommandBuffer ecb(world);
    for (const Case& c : cases) {
        // The start collider is Sphere_Creature except in the static row, where it has to be
        // Static_Creature already because the call leaves it alone.
        const Entity e = Monster({0, 0, 0}, c.during == colliders.Static_Creature ? c.during : colliders.Sphere_Creature);
        PhysicsHelper::DisablePhysics(e, colliders, c.type, velocities, ecb, c.withMonster);
        ecb.Playback();
        EXPECT_EQ(world.GetComponent<BodyCollider>(e).Value, c.during) << int(c.type);
        PhysicsHelper::EnablePhysics(e, colliders, c.type, velocities, ecb);
        ecb.Playback();
        EXPECT_EQ(world.GetComponent<BodyCollider>(e).Value, c.after) << int(c.type);
    }
}

TEST_F(PhysicsRules, BodiesByMotionTypeAndTheMassMend) {
    platform::ecs::CommandBuffer ecb(world);
    const Entity s = world.CreateEntity(), k = world.CreateEntity(), d = world.CreateEntity(), odd = world.CreateEntity();
    PhysicsHelper::CreatePhysicsBody(s, MotionType::Static, ecb, 10, 10);
    PhysicsHelper::CreatePhysicsBody(k, MotionType::Kinematic, ecb, 10, 10);
    PhysicsHelper::CreatePhysicsBody(d, MotionType::Dynamic, ecb, 4, 10);
    PhysicsHelper::CreatePhysicsBody(odd, MotionType(7), ecb, 4, 10);
    ecb.Playback();
    EXPECT_TRUE(world.HasComponent<BodyWorldIndex>(s));
    // A static body gets its world index but neither velocity nor mass.
    EXPECT_FALSE(world.HasComponent<BodyVelocity>(s) || world.HasComponent<BodyMass>(s));
    // MotionType(7) is outside the enum and is built like a kinematic body: inverse mass 0, so
    // impulses don't move it, and no damping.
    for (Entity e : {k, odd}) {
        EXPECT_EQ(world.GetComponent<BodyMass>(e).InverseMass, 0.0f);
        EXPECT_TRUE(world.HasComponent<BodyGravityFactor>(e));
        EXPECT_FALSE(world.HasComponent<BodyDamping>(e));
    }
    // Mass 4 is stored as 1 / 4. The zero inverse inertia keeps contacts from turning the body,
    // and the last argument arrives as the linear damping.
    EXPECT_EQ(world.GetComponent<BodyMass>(d).InverseMass, 0.25f);
    EXPECT_EQ(world.GetComponent<BodyMass>(d).InverseInertia, (float3{0, 0, 0}));
    EXPECT_EQ(world.GetComponent<BodyDamping>(d).Linear, 10.0f);
    EXPECT_EQ(world.GetComponent<BodyGravityFactor>(d).Value, 0.0f);

    // Mass 0 would give an infinite inverse mass and, with the first impulse, NaN positions.
    platform::engine::LogCapture log;
    // The capture above has to exist before the body is created, or the error would be missed.
    const Entity zero = Monster({0, 0, 0}, colliders.Sphere_Creature);
    PhysicsHelper::CreatePhysicsBody(zero, MotionType::Dynamic, ecb, 0, 10);
    ecb.Playback();
    EXPECT_EQ(log.Count(platform::engine::LogLevel::Error), 1u);
    // Mass 0 is replaced by 1, so the impulse of 2 below gives a speed of 2 and, after 5 steps, a
    // finite position to the right of the start.
    EXPECT_EQ(world.GetComponent<BodyMass>(zero).InverseMass, 1.0f);
    platform::physics::ApplyImpulse(world.GetComponent<BodyVelocity>(zero), world.GetComponent<BodyMass>(zero), {2, 0, 0});
    Frames(5);
    EXPECT_TRUE(std::isfinite(At(zero).x));
    EXPECT_GT(At(zero).x, 0.0f);
}

// Mixes the raw bits of x and y byte by byte, so a difference in the last bit of a float counts,
// and so does the order of the points. z is not part of it.
uint64_t HashOf(std::vector<float3> points) {
    uint64_t h = 1469598103934665603ull;
    for (const float3& p : points)
        for (float f : {p.x, p.y}) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            // Shifting takes the low byte first, whatever the byte order in memory.
            for (int k = 0; k < 4; ++k) {
                h ^= (u >> (8 * k)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    return h;
}

// A fixture made by hand, so that one test can hold two worlds. gtest calls neither SetUp nor
// TearDown on such an object.
class CrowdRun : public BattlePhysicsWorld {
public:
    // Pure virtual in testing::Test; without a body here the class could not be instantiated.
    void TestBody() override {}
    uint64_t Run() {
        std::vector<Entity> bodies;
        for (int i = 0; i < 200; ++i) {
            // A grid of 20 columns and 10 rows from (-4.5, -2.25) to (4.05, 1.8). The spacing of
            // 0.45 is below the 0.5 of two creature spheres, so neighbours press on each other
            // from the start.
            const float3 at{float(i % 20) * 0.45f - 4.5f, float(i / 20) * 0.45f - 2.25f, 0};
            // Every tenth body is a static box (i = 3, 13, and so on, 20 in all). Of the others,
            // odd ones get the creature sphere and even ones the character sphere.
            bodies.push_back(i % 10 == 3 ? Monster(at, colliders.Static_Character, MotionType::Static)
                                         : Monster(at, i % 2 ? colliders.Sphere_Creature : colliders.Sphere_Character));
        }
        const Entity hero = Hero({0, 0, 0});
        for (int frame = 0; frame < 500; ++frame) {
            for (Entity e : bodies) {
                // Null for the static bodies, which have no velocity.
                BodyVelocity* v = world.TryGetComponent<BodyVelocity>(e);
                const float3 p = At(e);
                const float len = std::hypot(p.x, p.y);
                // Pulls each body to the origin at speed 3. Close to the origin the old velocity
                // stays, as dividing by a length near 0 would give no usable direction.
                if (v && len > 1e-4f) v->Linear = {-3 * p.x / len, -3 * p.y / len, 0};
            }
            // Depends on the frame number alone, so the hero is driven alike in both runs while it
            // pushes through the crowd.
            world.GetComponent<BodyVelocity>(hero).Linear = {std::cos(float(frame) * 0.05f), 1, 0};
            Frames(1);
        }
        std::vector<float3> points;
        for (Entity e : bodies) points.push_back(At(e));
        // The hero goes last in both runs; the hash depends on this order.
        points.push_back(At(hero));
        return HashOf(points);
    }
};

TEST(PhysicsRulesDeterminism, FiveHundredStepsOfTwoHundredBodiesGiveTheSameHash) {
    // Two separate worlds, so nothing from the first run can carry over through the world itself.
    // Equal hashes stand for bit-identical end positions, not merely close ones.
    CrowdRun first, second;
    EXPECT_EQ(first.Run(), second.Run());
}

}  // namespace
