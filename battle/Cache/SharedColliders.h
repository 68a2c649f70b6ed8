// The eight colliders every body of the battle shares, built once with the config cache.
#pragma once

#include "platform/physics/Collider.h"

namespace battle {

struct SharedColliders {
    platform::physics::ColliderRef PlayerCollider;    // the hero
    platform::physics::ColliderRef Sphere_Character;  // monsters pushed by the hero only
    platform::physics::ColliderRef Sphere_Monster;    // a dasher that still meets monsters
    platform::physics::ColliderRef Sphere_Creature;   // monsters that meet monsters, the hero and obstacles
    platform::physics::ColliderRef Sphere_None;       // a dasher that passes through monsters and obstacles
    platform::physics::ColliderRef Static_Creature;   // static monsters blocking every creature
    platform::physics::ColliderRef Static_Character;  // static monsters blocking the hero only
    platform::physics::ColliderRef BulletCollider;    // bullets that meet bullets
};

SharedColliders BuildSharedColliders();

}  // namespace battle
