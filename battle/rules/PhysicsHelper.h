// The battle's physics questions and body rules. Every system asks "who is near" through here, so
// teams, dead creatures and untargetable creatures are filtered the same way everywhere. All of it
// reads the physics world as the latest fixed step left it, and is safe inside jobs.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/Creature/ETeamId.h"
#include "platform/engine/VectorTypes.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

class PhysicsHelper {
public:
    using float3 = platform::engine::float3;
    using PhysicsWorld = platform::physics::PhysicsWorld;

    static constexpr float SERVANT_RADIUS = 0.5f;
    static constexpr float PLAYER_RADIUS = 0.15f;
    static constexpr float MONSTER_RADIUS = 0.25f;
    static constexpr float MONSTER_RADIUS_NO_COLLISION = 0.2f;
    static constexpr float MONSTER_BOX_RADIUS = 0.5f;
    static constexpr float BULLET_RADIUS = 0.4f;

    // Group index 0, the engine's default material. Sizes in z play no part.
    static platform::physics::ColliderRef CreateSphereCollier(float3 center, float radius, uint32_t belongTo,
                                                              uint32_t collidesWith);
    static platform::physics::ColliderRef CreateBoxCollider(float3 center, float3 size, uint32_t belongTo,
                                                            uint32_t collidesWith);

    // The layer a side searches for its targets: the other side, or both sides when it also hits
    // its own (hitSameTeam > 0). A team that is neither side searches both.
    static uint32_t GetLayer(ETeamId teamId, int32_t hitSameTeam);

    // Sphere overlap with the query filter of `layer`, by distance then entity index.
    static bool Overlap(const PhysicsWorld& world, uint32_t layer, float3 position, float radius,
                        std::vector<platform::physics::DistanceHit>& hits);
    // A ray from `start` to start + direction × castDist.
    static bool RayCast(const PhysicsWorld& world, uint32_t layer, float3 start, float3 direction, float castDist,
                        platform::physics::CastHit& hit);
    static bool RayCastAll(const PhysicsWorld& world, uint32_t layer, float3 start, float3 direction, float castDist,
                           std::vector<platform::physics::CastHit>& hits);

    // One step of `dist` along the unit `direction` that slides along obstacles (DontMove): a wall
    // met at more than 5 degrees off head-on turns the step along it; met head-on, or with the slide
    // blocked too, the mover stays put, unless an obstacle lies behind it as well.
    static float3 Move(const PhysicsWorld& world, float3 position, float3 direction, float dist, float radius);
};

}  // namespace battle
