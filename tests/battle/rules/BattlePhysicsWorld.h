// A battle-like entity world for physics tests: headless 0.02 s frames, the physics step in the
// fixed-step group, the shared colliders, and helpers that build creatures the way the factories do.
#pragma once

#include <gtest/gtest.h>

#include "battle/Cache/SharedColliders.h"
#include "battle/rules/PhysicsHelper.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/FrameRunner.h"
#include "platform/engine/WorldClock.h"
#include "platform/physics/PhysicsStepSystem.h"

namespace battle_test {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;
using platform::engine::float3;
using platform::engine::quaternion;
using platform::physics::BodyCollider;
using platform::physics::BodyVelocity;
using platform::physics::ColliderRef;
using platform::physics::MotionType;

class BattlePhysicsWorld : public ::testing::Test {
protected:
    // The world holds a pointer to this clock, so the clock is declared first: members are
    // destroyed in reverse order and the clock outlives the world. The runner is built from the
    // world and therefore has to stay below it.
    platform::engine::WorldClock clock;
    platform::ecs::World world;
    platform::ecs::FrameRunner runner{world};
    battle::SharedColliders colliders = battle::BuildSharedColliders();

    // Physics is added to the fixed-step group, not to the simulation phase itself, so it advances
    // by that group's steps. The clock is registered before the physics system is created.
    BattlePhysicsWorld() {
        world.SetResource(&clock);
        runner.InitializationPhase().Add(*runner.Steps().WorldClockUpdate);
        runner.SimulationPhase().Add(*runner.Steps().FixedStep);
        runner.Steps().FixedStep->Add(world.CreateSystem<platform::physics::PhysicsStepSystem>());
    }

    // A creature with a collider and, unless `motion` is null, a body made by CreatePhysicsBody.
    Entity Creature(float3 at, battle::ETeamId team, const ColliderRef& collider, const MotionType* motion,
                    float mass = 1, float damping = 10) {
        const Entity e = world.CreateEntity(EntityTransform{at, quaternion(), 1},
                                            battle::CreatureTag{app::ECreatureType::Small, team}, battle::InDeadTag{},
                                            battle::DisableAutoTargetTag{}, BodyCollider{collider});
        // Both tags are added and then switched off: the creature owns the components, but neither
        // counts as set until a test enables it.
        world.SetComponentEnabled<battle::InDeadTag>(e, false);
        world.SetComponentEnabled<battle::DisableAutoTargetTag>(e, false);
        if (motion) {
            // The body is only recorded by the helper, so the playback has to come before the
            // return for callers to get an entity that already has it.
            platform::ecs::CommandBuffer ecb(world);
            battle::PhysicsHelper::CreatePhysicsBody(e, *motion, ecb, mass, damping);
            ecb.Playback();
        }
        return e;
    }
    Entity Monster(float3 at, const ColliderRef& collider, MotionType motion = MotionType::Dynamic) {
        return Creature(at, battle::ETeamId::Monster, collider, &motion);
    }
    // Mass 50 and damping 100, against 1 and 10 for a monster.
    Entity Hero(float3 at) {
        const MotionType dynamic = MotionType::Dynamic;
        return Creature(at, battle::ETeamId::Player, colliders.PlayerCollider, &dynamic, 50, 100);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) runner.RunFrame();
    }
    float3 At(Entity e) { return world.GetComponent<EntityTransform>(e).Position; }
    // Dereferences the resource unchecked, so the world must already hold a PhysicsWorld. The
    // constructor above sets only the clock.
    const platform::physics::PhysicsWorld& Physics() { return *world.GetResource<platform::physics::PhysicsWorld>(); }
};

}  // namespace battle_test
