#include "platform/physics/PhysicsStepSystem.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "platform/ecs/FrameRunner.h"
#include "platform/engine/WorldClock.h"

namespace {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using platform::engine::quaternion;
using namespace platform::physics;

// A headless world at 0.02 s frames whose fixed-step group holds the physics step.
class PhysicsStepWorld : public ::testing::Test {
protected:
    platform::engine::WorldClock clock;
    platform::ecs::World world;
    platform::ecs::FrameRunner runner{world};
    PhysicsStepSystem* step = nullptr;
    ColliderRef crowd = Collider::CreateSphere({}, 0.25f, {4, 44, 0});

    void SetUp() override {
        world.SetResource(&clock);
        runner.InitializationPhase().Add(*runner.Steps().WorldClockUpdate);
        runner.SimulationPhase().Add(*runner.Steps().FixedStep);
        step = &world.CreateSystem<PhysicsStepSystem>();
        runner.Steps().FixedStep->Add(*step);
    }
    Entity Dynamic(float3 at, const ColliderRef& shape, float mass = 1) {
        return world.CreateEntity(EntityTransform{at, quaternion(), 1}, BodyCollider{shape}, BodyWorldIndex{0},
                                  BodyVelocity{}, BodyMass{1 / mass, {}}, BodyDamping{10, 0}, BodyGravityFactor{0});
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runner.RunFrame();
    }
    float3 At(Entity e) { return world.GetComponent<EntityTransform>(e).Position; }
    const PhysicsWorld& Physics() { return *world.GetResource<PhysicsWorld>(); }
};

TEST_F(PhysicsStepWorld, EntitiesWithTransformColliderAndIndexAreInTheWorld) {
    const Entity a = Dynamic({0, 0, 2}, crowd);
    const Entity b = Dynamic({0.1f, 0, 0}, crowd);
    // A collider without the world index is in no world; an index without a collider adds nothing.
    const Entity loose = world.CreateEntity(EntityTransform{{5, 0, 0}, quaternion(), 1}, BodyCollider{crowd});
    world.CreateEntity(EntityTransform{{6, 0, 0}, quaternion(), 1}, BodyWorldIndex{0}, BodyVelocity{});
    Frames(30);
    EXPECT_EQ(Physics().BodyCount(), 2);
    EXPECT_GT(std::hypot(At(a).x - At(b).x, At(a).y - At(b).y), 0.48f);  // pushed apart, written back
    EXPECT_EQ(At(a).z, 2.0f);
    EXPECT_EQ(At(loose), (float3{5, 0, 0}));
    std::vector<DistanceHit> hits;
    Physics().OverlapSphere({5, 0, 0}, 0.1f, {0xFFFFFFFFu, 4, 0}, hits);
    EXPECT_TRUE(hits.empty());
    // Velocity comes back too, and a destroyed entity takes its body with it.
    world.GetComponent<BodyVelocity>(a).Linear = {1, 0, 0};
    Frames(1);
    EXPECT_GT(world.GetComponent<BodyVelocity>(a).Linear.x, 0.0f);  // damped, and shared with b
    EXPECT_LT(world.GetComponent<BodyVelocity>(a).Linear.x, 1.0f);
    world.DestroyEntity(b);
    Frames(1);
    EXPECT_EQ(Physics().BodyCount(), 1);
    Physics().OverlapSphere(At(a), 0.1f, {0xFFFFFFFFu, 4, 0}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(EntityOf(hits[0].Entity), a);
}

TEST_F(PhysicsStepWorld, WrittenPositionsCountFromTheNextStep) {
    const Entity a = Dynamic({0, 0, 0}, crowd);
    Frames(1);
    world.GetComponent<EntityTransform>(a).Position = {10, 0, 0};
    std::vector<DistanceHit> hits;
    EXPECT_FALSE(Physics().OverlapSphere({10, 0, 0}, 0.1f, {0xFFFFFFFFu, 4, 0}, hits));  // not stepped yet
    Frames(1);
    EXPECT_TRUE(Physics().OverlapSphere({10, 0, 0}, 0.1f, {0xFFFFFFFFu, 4, 0}, hits));
}

TEST_F(PhysicsStepWorld, RemovingTheVelocityMakesABodyStaticAndZeroInverseMassKinematic) {
    const Entity pusher = Dynamic({0, 0, 0}, crowd);
    const Entity target = Dynamic({0.6f, 0, 0}, crowd);
    world.GetComponent<BodyMass>(target).InverseMass = 0;  // frozen: infinite mass
    for (int i = 0; i < 20; ++i) {
        world.GetComponent<BodyVelocity>(pusher).Linear = {3, 0, 0};
        Frames(1);
    }
    EXPECT_EQ(At(target).x, 0.6f);
    world.GetComponent<BodyMass>(target).InverseMass = 1;
    for (int i = 0; i < 20; ++i) {
        world.GetComponent<BodyVelocity>(pusher).Linear = {3, 0, 0};
        Frames(1);
    }
    EXPECT_GT(At(target).x, 0.7f);
    world.RemoveComponent<BodyVelocity>(target);
    const float x = At(target).x;
    for (int i = 0; i < 20; ++i) {
        world.GetComponent<BodyVelocity>(pusher).Linear = {3, 0, 0};
        Frames(1);
    }
    EXPECT_EQ(At(target).x, x);
}

TEST_F(PhysicsStepWorld, EachTableOfBodiesReadsItsOwnOptionalComponents) {
    // Four tables: dynamic, kinematic (a velocity, no mass), static, and another world's body.
    const Entity dynamic = Dynamic({0, 0, 0}, crowd);
    const Entity kinematic = world.CreateEntity(EntityTransform{{5, 0, 0}, quaternion(), 1}, BodyCollider{crowd},
                                                BodyWorldIndex{0}, BodyVelocity{{0, 2, 0}, {}});
    const Entity wall = world.CreateEntity(EntityTransform{{10, 0, 0}, quaternion(), 1}, BodyCollider{crowd},
                                           BodyWorldIndex{0}, BodyDamping{3, 0});
    const Entity elsewhere = world.CreateEntity(EntityTransform{{20, 0, 0}, quaternion(), 1}, BodyCollider{crowd},
                                                BodyWorldIndex{1}, BodyVelocity{{1, 0, 0}, {}});
    world.GetComponent<BodyVelocity>(dynamic).Linear = {1, 0, 0};
    Frames(1);
    EXPECT_EQ(Physics().BodyCount(), 3);
    EXPECT_FLOAT_EQ(At(dynamic).x, 0.02f / (1 + 0.02f * 10));  // its damping of 10
    EXPECT_FLOAT_EQ(At(kinematic).y, 0.04f);
    EXPECT_EQ(world.GetComponent<BodyVelocity>(kinematic).Linear, (float3{0, 2, 0}));
    EXPECT_EQ(At(wall), (float3{10, 0, 0}));
    EXPECT_EQ(At(elsewhere), (float3{20, 0, 0}));
    EXPECT_EQ(world.GetComponent<BodyVelocity>(elsewhere).Linear, (float3{1, 0, 0}));
}

// Bodies leaving a table's middle, its end and a table before another, bodies made and a collider
// swapped, alone and together: the step that hands the world only the states that changed (and
// the new bodies' whole), at the bodies' new places, ends where a world given every body's whole
// state each step ends, bit for bit.
TEST_F(PhysicsStepWorld, BodiesLeavingAndComingGiveTheWorldOfWholeListings) {
    const ColliderRef big = Collider::CreateSphere({}, 0.4f, {4, 44, 0});
    std::vector<Entity> bodies;
    for (int i = 0; i < 40; ++i) bodies.push_back(Dynamic({float(i % 8) * 0.45f - 1.8f, float(i / 8) * 0.45f - 1.0f, 0}, crowd));
    for (int i = 0; i < 10; ++i)
        bodies.push_back(world.CreateEntity(EntityTransform{{float(i) * 0.6f - 3.0f, 2.5f, 0}, quaternion(), 1},
                                            BodyCollider{crowd}, BodyWorldIndex{0}, BodyVelocity{{0, -1, 0}, {}}));
    PhysicsWorld whole;
    auto stateOf = [&](Entity e) {
        BodyState s;
        s.Entity = BodyEntityOf(e);
        s.Shape = world.GetComponent<BodyCollider>(e).Value.get();
        s.Position = world.GetComponent<EntityTransform>(e).Position;
        s.Rotation = world.GetComponent<EntityTransform>(e).Rotation;
        s.HasVelocity = true;
        s.LinearVelocity = world.GetComponent<BodyVelocity>(e).Linear;
        s.HasMass = world.HasComponent<BodyMass>(e);
        s.InverseMass = s.HasMass ? world.GetComponent<BodyMass>(e).InverseMass : 0.0f;
        s.LinearDamping = world.HasComponent<BodyDamping>(e) ? world.GetComponent<BodyDamping>(e).Linear : 0.0f;
        return s;
    };
    const uint64_t relistedBefore = step->Relistings();
    for (int frame = 0; frame < 60; ++frame) {
        auto leave = [&](size_t i) {
            world.DestroyEntity(bodies[i]);
            bodies.erase(bodies.begin() + std::ptrdiff_t(i));
        };
        if (frame == 10) leave(12);                     // the crowd's middle
        if (frame == 20) leave(38);                     // the crowd's last row
        if (frame == 25) leave(bodies.size() - 5);      // the second table's middle alone
        if (frame == 30) leave(0);                      // the first table, before the kinematic one
        if (frame == 40) {                              // both tables at once
            leave(bodies.size() - 1);
            leave(5);
            leave(20);
        }
        if (frame == 45) bodies.insert(bodies.begin() + 3, Dynamic({3, 3, 0}, crowd));  // after some left
        if (frame == 50) {                              // one goes, one comes
            leave(7);
            bodies.insert(bodies.begin() + 7, Dynamic({-3, 3, 0}, crowd));
        }
        if (frame == 55) world.GetComponent<BodyCollider>(bodies[2]).Value = big;  // another collider
        for (size_t i = 0; i < 37; ++i) {
            const float3 p = At(bodies[i]);
            const float len = std::hypot(p.x, p.y);
            if (len > 1e-4f) world.GetComponent<BodyVelocity>(bodies[i]).Linear = {-3 * p.x / len, -3 * p.y / len, 0};
        }
        std::vector<BodyState> states;
        for (Entity e : bodies) states.push_back(stateOf(e));
        whole.Step(states);
        Frames(1);
        for (size_t i = 0; i < bodies.size(); ++i) {
            ASSERT_EQ(At(bodies[i]).x, states[i].Position.x) << frame << " " << i;
            ASSERT_EQ(At(bodies[i]).y, states[i].Position.y) << frame << " " << i;
            ASSERT_EQ(world.GetComponent<BodyVelocity>(bodies[i]).Linear.x, states[i].LinearVelocity.x) << frame << " " << i;
        }
    }
    EXPECT_EQ(Physics().BodyCount(), whole.BodyCount());
    EXPECT_EQ(step->Relistings() - relistedBefore, 8u);
    EXPECT_EQ(step->WholeListings(), 1u);  // the first step only
}

// Boxes turned about z and circles pressed together through the rows, and a lone body whose row
// is given its velocity again as a zero of the other sign: the steady steps hand Box2D what a bare
// Box2D world given the same velocities gets, so both end each step with the same bits, and no
// body turns (inertia is infinite).
TEST_F(PhysicsStepWorld, TurnedBodiesAndZerosOfTheOtherSignStepAsBareBox2D) {
    const ColliderRef box = Collider::CreateBox({}, {0.5f, 0.3f, 1}, {4, 44, 0});
    b2World bare(b2Vec2(0, 0));
    bare.SetAllowSleeping(false);
    bare.SetContinuousPhysics(false);
    std::vector<Entity> bodies;
    std::vector<b2Body*> twins;
    std::vector<float> angles;
    const auto add = [&](float3 at, float turn, bool boxed) {
        const quaternion q{0, 0, std::sin(turn / 2), std::cos(turn / 2)};
        bodies.push_back(world.CreateEntity(EntityTransform{at, q, 1}, BodyCollider{boxed ? box : crowd}, BodyWorldIndex{0},
                                            BodyVelocity{}, BodyMass{1, {}}, BodyDamping{2, 0}, BodyGravityFactor{0}));
        ASSERT_TRUE(bodies.size() == 1 || bodies.back().Index > bodies[bodies.size() - 2].Index);  // made in index order
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(at.x, at.y);
        def.angle = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        def.fixedRotation = true;
        def.allowSleep = false;
        def.linearDamping = 2;
        def.gravityScale = 0;
        b2Body* twin = bare.CreateBody(&def);
        b2PolygonShape polygon;
        polygon.SetAsBox(0.25f, 0.15f, b2Vec2(0, 0), 0);
        b2CircleShape circle;
        circle.m_radius = 0.25f;
        b2FixtureDef fixture;
        fixture.shape = boxed ? static_cast<const b2Shape*>(&polygon) : &circle;
        twin->CreateFixture(&fixture);
        b2MassData mass;
        mass.mass = 1;
        mass.center.SetZero();
        mass.I = 0;
        twin->SetMassData(&mass);
        twins.push_back(twin);
        angles.push_back(def.angle);
    };
    for (int i = 0; i < 30; ++i)
        add({float(i % 6) * 0.4f - 1.0f, float(i / 6) * 0.4f - 0.8f, 0}, i % 3 == 0 ? 0.3f + 0.1f * float(i) : 0.0f, i % 3 == 0);
    add({20, 0, 0}, 0, false);  // the lone one
    const auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    for (int frame = 0; frame < 80; ++frame) {
        for (size_t i = 0; i + 1 < bodies.size(); ++i) {
            const float3 p = At(bodies[i]);
            const float len = std::hypot(p.x, p.y);
            if (len > 1e-4f) world.GetComponent<BodyVelocity>(bodies[i]).Linear = {-3 * p.x / len, -3 * p.y / len, 0};
        }
        float3& lone = world.GetComponent<BodyVelocity>(bodies.back()).Linear;
        if (frame == 10) lone = {1, 0, 0};
        if (frame == 20) lone = {0, 0, 0};
        if (frame > 20) lone = {-0.0f, -0.0f, 0};  // equal to what Box2D holds, in other bits
        // The bare world is given a velocity only when it differs from the body's.
        for (size_t i = 0; i < bodies.size(); ++i) {
            const float3 v = world.GetComponent<BodyVelocity>(bodies[i]).Linear;
            if (twins[i]->GetLinearVelocity() != b2Vec2(v.x, v.y)) twins[i]->SetLinearVelocity(b2Vec2(v.x, v.y));
        }
        bare.Step(PhysicsWorld::FixedTimeStep, PhysicsWorld::VelocityIterations, PhysicsWorld::PositionIterations);
        Frames(1);
        for (size_t i = 0; i < bodies.size(); ++i) {
            const float3 p = At(bodies[i]);
            const float3 v = world.GetComponent<BodyVelocity>(bodies[i]).Linear;
            ASSERT_EQ(bits(p.x), bits(twins[i]->GetPosition().x)) << frame << " " << i;
            ASSERT_EQ(bits(p.y), bits(twins[i]->GetPosition().y)) << frame << " " << i;
            ASSERT_EQ(bits(v.x), bits(twins[i]->GetLinearVelocity().x)) << frame << " " << i;
            ASSERT_EQ(bits(v.y), bits(twins[i]->GetLinearVelocity().y)) << frame << " " << i;
            ASSERT_EQ(twins[i]->GetAngle(), angles[i]) << frame << " " << i;
        }
    }
    EXPECT_GT(At(bodies.back()).x, 20.1f);  // it went, then stopped
    EXPECT_GT(bare.GetContactCount(), 20);
    EXPECT_EQ(step->WholeListings(), 1u);  // the first step only, then steady ones
    EXPECT_EQ(step->Relistings(), 0u);
}

uint64_t HashCrowd(int count = 200, int frames = 500, uint32_t workers = 0) {
    platform::engine::WorldClock clock;
    platform::ecs::World world;
    world.SetWorkerCount(workers);
    world.SetResource(&clock);
    platform::ecs::FrameRunner runner{world};
    runner.InitializationPhase().Add(*runner.Steps().WorldClockUpdate);
    runner.SimulationPhase().Add(*runner.Steps().FixedStep);
    runner.Steps().FixedStep->Add(world.CreateSystem<PhysicsStepSystem>());
    const ColliderRef crowd = Collider::CreateSphere({}, 0.25f, {4, 44, 0});
    std::vector<Entity> bodies;
    for (int i = 0; i < count; ++i)
        bodies.push_back(world.CreateEntity(
            EntityTransform{{float(i % 20) * 0.45f - 4.5f, float(i / 20) * 0.45f - 2.25f, 0}, quaternion(), 1},
            BodyCollider{crowd}, BodyWorldIndex{0}, BodyVelocity{}, BodyMass{1.0f / float(1 + i % 3), {}},
            BodyDamping{10, 0}, BodyGravityFactor{0}));
    for (int frame = 0; frame < frames; ++frame) {
        // Now and then a body goes and one comes, so that whole listings alternate with steady ones.
        if (frame % 25 == 24) {
            world.DestroyEntity(bodies[size_t(frame) % bodies.size()]);
            bodies[size_t(frame) % bodies.size()] = world.CreateEntity(
                EntityTransform{{6, float(frame % 7), 0}, quaternion(), 1}, BodyCollider{crowd}, BodyWorldIndex{0},
                BodyVelocity{}, BodyMass{1, {}}, BodyDamping{10, 0}, BodyGravityFactor{0});
        }
        for (Entity e : bodies) {
            const float3 p = world.GetComponent<EntityTransform>(e).Position;
            const float len = std::hypot(p.x, p.y);
            if (len > 1e-4f) world.GetComponent<BodyVelocity>(e).Linear = {-3 * p.x / len, -3 * p.y / len, 0};
        }
        runner.RunFrame();
    }
    uint64_t h = 1469598103934665603ull;
    for (Entity e : bodies) {
        const float3 p = world.GetComponent<EntityTransform>(e).Position;
        for (float f : {p.x, p.y}) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            for (int k = 0; k < 4; ++k) {
                h ^= (u >> (8 * k)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
    }
    return h;
}

TEST(PhysicsStepSystem, FiveHundredStepsOfTwoHundredBodiesHashTheSame) {
    EXPECT_EQ(HashCrowd(), HashCrowd());
}

// A crowd large enough for the steady frame's walk to be shared out over the workers.
TEST(PhysicsStepSystem, EveryNumberOfWorkersGivesTheSameCrowd) {
    const uint64_t serial = HashCrowd(1000, 120, 0);
    EXPECT_EQ(HashCrowd(1000, 120, 3), serial);
    EXPECT_EQ(HashCrowd(1000, 120, 7), serial);
}

}  // namespace
