// The collision layers of the battle, and the filter every query uses: it belongs to all layers and
// collides with the layer asked for, so it finds exactly the colliders that belong to that layer and
// collide with anything at all.
#pragma once

#include <cstdint>

#include "platform/physics/CollisionFilter.h"

namespace battle {

struct PhysicsLayers {
    static constexpr uint32_t None = 0;
    static constexpr uint32_t Monster = 4;           // monsters, and servants and summons (built as monsters)
    static constexpr uint32_t Character = 8;         // the hero
    static constexpr uint32_t Creature = 12;         // Monster + Character
    static constexpr uint32_t ObstacleMapSide = 16;  // obstacles on the sides of the map
    static constexpr uint32_t Obstacle = 32;         // obstacles inside the map, static monsters too
    static constexpr uint32_t DontMove = 48;         // ObstacleMapSide + Obstacle: where a mover may not go
    static constexpr uint32_t Bullet = 64;           // bullets that meet bullets

    static constexpr platform::physics::CollisionFilter GetFilter(uint32_t layer) {
        return {0xFFFFFFFFu, layer, 0};
    }
};

}  // namespace battle
