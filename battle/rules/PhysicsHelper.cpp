#include "battle/rules/PhysicsHelper.h"

#include <cmath>

#include "app/Utility/MathHelper.h"
#include "battle/rules/PhysicsLayers.h"

namespace battle {

using platform::physics::CastHit;
using platform::physics::Collider;
using platform::physics::ColliderRef;
using platform::physics::DistanceHit;
using platform::physics::RaycastInput;

ColliderRef PhysicsHelper::CreateSphereCollier(float3 center, float radius, uint32_t belongTo, uint32_t collidesWith) {
    return Collider::CreateSphere(center, radius, {belongTo, collidesWith, 0});
}

ColliderRef PhysicsHelper::CreateBoxCollider(float3 center, float3 size, uint32_t belongTo, uint32_t collidesWith) {
    return Collider::CreateBox(center, size, {belongTo, collidesWith, 0});
}

uint32_t PhysicsHelper::GetLayer(ETeamId teamId, int32_t hitSameTeam) {
    if (hitSameTeam > 0) return PhysicsLayers::Creature;
    switch (teamId) {
        case ETeamId::Monster: return PhysicsLayers::Character;
        case ETeamId::Player: return PhysicsLayers::Monster;
    }
    return PhysicsLayers::Creature;
}

bool PhysicsHelper::Overlap(const PhysicsWorld& world, uint32_t layer, float3 position, float radius,
                            std::vector<DistanceHit>& hits) {
    return world.OverlapSphere(position, radius, PhysicsLayers::GetFilter(layer), hits);
}

bool PhysicsHelper::RayCast(const PhysicsWorld& world, uint32_t layer, float3 start, float3 direction, float castDist,
                            CastHit& hit) {
    return world.CastRay(RaycastInput{start, start + direction * castDist, PhysicsLayers::GetFilter(layer)}, hit);
}

bool PhysicsHelper::RayCastAll(const PhysicsWorld& world, uint32_t layer, float3 start, float3 direction,
                               float castDist, std::vector<CastHit>& hits) {
    return world.CastRay(RaycastInput{start, start + direction * castDist, PhysicsLayers::GetFilter(layer)}, hits);
}

PhysicsHelper::float3 PhysicsHelper::Move(const PhysicsWorld& world, float3 position, float3 direction, float dist,
                                          float radius) {
    const float reach = dist + radius;
    CastHit hit;
    if (!RayCast(world, PhysicsLayers::DontMove, position, direction, reach, hit)) return position + direction * dist;

    // The signed angle between the step and the way into the wall, seen from above.
    const float a = app::MathHelper::AngleSigned(direction, -hit.SurfaceNormal, float3{0, 0, -1});
    if (std::fabs(a) > 5.0f) {
        const float3 slide = app::MathHelper::RotateForward(direction, (a > 0 ? 90.0f : -90.0f) - a);
        if (!RayCast(world, PhysicsLayers::DontMove, position, slide, reach, hit)) return position + slide * dist;
    }
    if (!RayCast(world, PhysicsLayers::DontMove, position, -direction, reach, hit)) return position;
    return position + direction * dist;
}

}  // namespace battle
