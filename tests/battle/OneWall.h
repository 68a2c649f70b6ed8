// A physics world holding one static obstacle box, for the tests of what walls stop. The world
// has taken its one step, so queries see the wall at once.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle::test {

struct OneWall {
    platform::physics::ColliderRef Collider;
    platform::physics::PhysicsWorld Physics;

    OneWall(platform::engine::float3 size, platform::engine::float3 position, uint32_t collidesWith)
        : Collider(PhysicsHelper::CreateBoxCollider({}, size, PhysicsLayers::Obstacle, collidesWith)) {
        platform::physics::BodyState body;
        body.Entity = {100000, 1};
        body.Shape = Collider.get();
        body.Position = position;
        std::vector<platform::physics::BodyState> bodies{body};
        Physics.Step(bodies);
    }
};

}  // namespace battle::test
