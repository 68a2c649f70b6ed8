/*
 * Fills each member of SharedColliders with a collider centred on the origin, giving first the
 * layers it is on and then the layers it meets.
 */
#include "battle/Cache/SharedColliders.h"

#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"

namespace battle {

SharedColliders BuildSharedColliders() {
    using L = PhysicsLayers;
    const platform::engine::float3 origin{0, 0, 0};
    SharedColliders c;
    c.PlayerCollider = PhysicsHelper::CreateSphereCollier(origin, 0.15f, L::Character, L::Creature | L::DontMove);
    c.Sphere_Character = PhysicsHelper::CreateSphereCollier(origin, 0.5f, L::Monster, L::Character);
    c.Sphere_Monster = PhysicsHelper::CreateSphereCollier(origin, 0.5f, L::Monster, L::Monster);
    c.Sphere_Creature = PhysicsHelper::CreateSphereCollier(origin, 0.25f, L::Monster, L::Creature | L::Obstacle);
    // Despite the name it still meets the hero; monsters and obstacles are what its mask leaves
    // out.
    c.Sphere_None = PhysicsHelper::CreateSphereCollier(origin, 0.25f, L::Monster, L::Character);
    // Being on Obstacle as well puts it in the mask of Sphere_Creature.
    c.Static_Creature = PhysicsHelper::CreateSphereCollier(origin, 0.5f, L::Monster | L::Obstacle, L::Creature);
    c.Static_Character = PhysicsHelper::CreateBoxCollider(origin, {1, 1, 1}, L::Monster | L::Obstacle, L::Character);
    c.BulletCollider = PhysicsHelper::CreateSphereCollier(origin, 0.5f, L::Bullet, L::Bullet);
    return c;
}

}  // namespace battle
