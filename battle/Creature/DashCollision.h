// The collision switch a dash may make: off at its start (the dasher passes through monsters and
// obstacles), back on at its end. Creatures without a body have nothing to switch.
#pragma once

#include "app/Game/ECollisionType.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Cache/SharedColliders.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/Entity.h"
#include "platform/physics/BodyComponents.h"

namespace battle {

struct DashCollision {
    platform::ecs::ComponentLookup<platform::physics::BodyCollider> Colliders;
    platform::ecs::ComponentLookup<platform::physics::BodyVelocity> Velocities;

    void Switch(bool enabled, platform::ecs::Entity e, const CacheProperties* cache, app::ECollisionType type,
                platform::ecs::CommandBuffer& cmd) const;
};

}  // namespace battle
