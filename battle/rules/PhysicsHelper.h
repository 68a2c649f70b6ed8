// The battle's physics questions and body rules. Every system asks "who is near" through here, so
// teams, dead creatures and untargetable creatures are filtered the same way everywhere. Queries
// read the physics world as the latest fixed step left it; everything is safe inside jobs.
#pragma once

#include <cstdint>
#include <vector>

#include "app/Game/ECollisionType.h"
#include "app/Game/EHitRule.h"
#include "battle/Cache/SharedColliders.h"
#include "battle/Creature/CreatureTag.h"
#include "battle/Creature/DisableAutoTargetTag.h"
#include "battle/Creature/ETeamId.h"
#include "battle/Creature/InDeadTag.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"
#include "platform/physics/BodyComponents.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

class PhysicsHelper {
public:
    using float3 = platform::engine::float3;
    using quaternion = platform::engine::quaternion;
    using Entity = platform::ecs::Entity;
    using CommandBuffer = platform::ecs::CommandBuffer;
    using PhysicsWorld = platform::physics::PhysicsWorld;
    template <class T>
    using Lookup = platform::ecs::ComponentLookup<T>;

    static constexpr float SERVANT_RADIUS = 0.5f;
    static constexpr float PLAYER_RADIUS = 0.15f;
    static constexpr float MONSTER_RADIUS = 0.25f;
    static constexpr float MONSTER_RADIUS_NO_COLLISION = 0.2f;
    static constexpr float MONSTER_BOX_RADIUS = 0.5f;
    static constexpr float BULLET_RADIUS = 0.4f;

    // ---- colliders and bodies ------------------------------------------------------------------

    // Group index 0, the engine's default material. Sizes in z play no part.
    static platform::physics::ColliderRef CreateSphereCollier(float3 center, float radius, uint32_t belongTo,
                                                              uint32_t collidesWith);
    static platform::physics::ColliderRef CreateBoxCollider(float3 center, float3 size, uint32_t belongTo,
                                                            uint32_t collidesWith);

    // Every body's mass frame: centred on the entity's origin, never rotating.
    struct MassProperties {
        float3 CenterOfMass;
        quaternion InertiaOrientation;
        float3 InertiaTensor;  // infinite on all three axes
    };
    static MassProperties GetMassProperties();

    // Adds the body components (the collider is the caller's): the world index for every body;
    // then infinite mass for Kinematic (and any value but Dynamic and Static), or the given mass for
    // Dynamic; a zero velocity; for Dynamic the linear damping and a gravity factor of 0, for
    // Kinematic the gravity factor only. A Dynamic mass that is not finite and > 0 would make an
    // infinite inverse mass (an impulse would then give NaN positions): it becomes 1, with an error.
    static void CreatePhysicsBody(Entity entity, platform::physics::MotionType motionType, CommandBuffer& ecb,
                                  float mass, float linearDamping);
    static void CreatePhysicsBody(Entity entity, platform::physics::MotionType motionType,
                                  CommandBuffer::ParallelWriter& ecb, int32_t sortKey, float mass, float linearDamping);

    // A dash that ignores collisions starts: creatures of collision type Dynamic_All and
    // Dynamic_Character take Sphere_Monster (withMonster) or Sphere_None; every creature with a
    // velocity stops.
    static void DisablePhysics(Entity entity, const SharedColliders& cache, app::ECollisionType collisionType,
                               const Lookup<platform::physics::BodyVelocity>& velocities, CommandBuffer& ecb,
                               bool withMonster);
    static void DisablePhysics(Entity entity, const SharedColliders& cache, app::ECollisionType collisionType,
                               const Lookup<platform::physics::BodyVelocity>& velocities,
                               CommandBuffer::ParallelWriter& ecb, int32_t sortKey, bool withMonster);
    // The dash ends: Dynamic_Character gets Sphere_Character back, Dynamic_All Sphere_Creature;
    // the velocity stops as in DisablePhysics.
    static void EnablePhysics(Entity entity, const SharedColliders& cache, app::ECollisionType collisionType,
                              const Lookup<platform::physics::BodyVelocity>& velocities, CommandBuffer& ecb);
    static void EnablePhysics(Entity entity, const SharedColliders& cache, app::ECollisionType collisionType,
                              const Lookup<platform::physics::BodyVelocity>& velocities,
                              CommandBuffer::ParallelWriter& ecb, int32_t sortKey);

    // ---- layers and raw queries ----------------------------------------------------------------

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

    // ---- enemy queries -------------------------------------------------------------------------
    // The layer comes from the team and the rule (Enemy counts as 0, the other rules as positive,
    // a value outside 0..3 by its sign); a hit counts when its entity is a creature, not dead, and
    // accepted by the rule. Hits come in the world's order: by distance (casts: fraction), then
    // entity index.

    // The accepted, targetable creature whose closest point is nearest to `position` (squared
    // distance, ties to the lower index); `result` is the null entity when there is none.
    static bool GetNearestEnemy(Entity attacker, const PhysicsWorld& world, float3 position, float radius,
                                const Lookup<CreatureTag>& creatures, const Lookup<InDeadTag>& deads,
                                const Lookup<DisableAutoTargetTag>& autoTargetBans, ETeamId teamId, Entity& result,
                                app::EHitRule hitRule);
    // As GetNearestEnemy, the farthest (ties to the lower index).
    static bool GetFarEnemy(Entity attacker, const PhysicsWorld& world, float3 position, float radius,
                            const Lookup<CreatureTag>& creatures, const Lookup<InDeadTag>& deads,
                            const Lookup<DisableAutoTargetTag>& autoTargetBans, ETeamId teamId, Entity& result,
                            app::EHitRule hitRule);
    // The next three fill `result` (cleared first) with every accepted creature in hit order;
    // untargetable creatures count. They return whether any was found.
    static bool OverlapEnemies(Entity attacker, const PhysicsWorld& world, float3 position, float radius,
                               const Lookup<CreatureTag>& creatures, const Lookup<InDeadTag>& deads, ETeamId teamId,
                               app::EHitRule hitRule, std::vector<Entity>& result);
    static bool RayCastEnemy(Entity attacker, const PhysicsWorld& world, float3 start, float3 direction,
                             float castDist, const Lookup<CreatureTag>& creatures, const Lookup<InDeadTag>& deads,
                             ETeamId teamId, app::EHitRule hitRule, std::vector<Entity>& result);
    // Casts only when 0.001 < castDist < 100.
    static bool SphereCastAllEnemies(Entity attacker, const PhysicsWorld& world, float3 start, float3 direction,
                                     float castDist, float radius, const Lookup<CreatureTag>& creatures,
                                     const Lookup<InDeadTag>& deads, ETeamId teamId, app::EHitRule hitRule,
                                     std::vector<Entity>& result);

    // ---- movement ------------------------------------------------------------------------------

    // One step of `dist` along the unit `direction` that slides along obstacles (DontMove): a wall
    // met at more than 5 degrees off head-on turns the step along it; met head-on, or with the slide
    // blocked too, the mover stays put, unless an obstacle lies behind it as well.
    static float3 Move(const PhysicsWorld& world, float3 position, float3 direction, float dist, float radius);
};

}  // namespace battle
