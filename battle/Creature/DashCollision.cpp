/*
 * Packs the cached colliders into one set and hands it, with the velocity lookup and the caller's
 * command buffer, to PhysicsHelper, which does the switching.
 */
#include "battle/Creature/DashCollision.h"

#include "battle/rules/PhysicsHelper.h"

namespace battle {

void DashCollision::Switch(bool enabled, platform::ecs::Entity e, const CacheProperties* cache,
                           app::ECollisionType type, platform::ecs::CommandBuffer& cmd) const {
    // The null test must stay ahead of the dereference below; without a cache the call does
    // nothing.
    if (!cache || !Colliders.HasComponent(e)) return;
    const CacheProperties& c = *cache;
    const SharedColliders colliders{c.PlayerCollider,  c.Sphere_Character, c.Sphere_Monster,   c.Sphere_Creature,
                                    c.Sphere_None,     c.Static_Creature,  c.Static_Character, c.BulletCollider};
    if (enabled) PhysicsHelper::EnablePhysics(e, colliders, type, Velocities, cmd);
    else PhysicsHelper::DisablePhysics(e, colliders, type, Velocities, cmd, false);
}

}  // namespace battle
