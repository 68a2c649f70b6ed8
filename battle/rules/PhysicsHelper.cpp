/*
 * Records physics bodies for entities, swaps colliders around a dash, answers creature queries and
 * steps a body past walls. The serial and parallel overloads share one template each, which writes
 * through a recorder, so both record the same components. An enemy query cuts twice: the layer
 * chosen from team and rule limits what the world reports, and Candidates then checks the hits for
 * creature, death and team. Collider changes wait in the command buffer, while velocities are
 * cleared in place at once. The list queries for enemies borrow a per-thread scratch vector and
 * empty it before they return.
 */
#include "battle/rules/PhysicsHelper.h"

#include <cmath>
#include <limits>

#include "app/Debug/Dbg.h"
#include "app/Utility/MathHelper.h"
#include "battle/rules/PhysicsLayers.h"

namespace battle {

using platform::physics::BodyDamping;
using platform::physics::BodyGravityFactor;
using platform::physics::BodyMass;
using platform::physics::BodyVelocity;
using platform::physics::BodyWorldIndex;
using platform::physics::CastHit;
using platform::physics::Collider;
using platform::physics::ColliderRef;
using platform::physics::DistanceHit;
using platform::physics::MotionType;
using platform::physics::RaycastInput;
using platform::physics::SphereCastInput;

namespace {

// Serial and parallel command recording behind one call shape.
struct SerialRecorder {
    platform::ecs::CommandBuffer& Ecb;
    template <class T>
    void Add(platform::ecs::Entity e, T value) { Ecb.AddComponent<T>(e, std::move(value)); }
    template <class T>
    void Set(platform::ecs::Entity e, T value) { Ecb.SetComponent<T>(e, std::move(value)); }
};
struct ParallelRecorder {
    platform::ecs::CommandBuffer::ParallelWriter& Ecb;
    int32_t Key;
    template <class T>
    void Add(platform::ecs::Entity e, T value) { Ecb.AddComponent<T>(Key, e, std::move(value)); }
    template <class T>
    void Set(platform::ecs::Entity e, T value) { Ecb.SetComponent<T>(Key, e, std::move(value)); }
};

// Static stops after the world index. Other motion types also get mass, velocity and a gravity
// factor of 0, and Dynamic gets damping on top. mass and linearDamping are read for Dynamic alone.
template <class Recorder>
void AddBody(platform::ecs::Entity entity, MotionType motionType, Recorder rec, float mass, float linearDamping) {
    rec.template Add<BodyWorldIndex>(entity, BodyWorldIndex{0});
    if (motionType == MotionType::Static) return;
    const bool dynamic = motionType == MotionType::Dynamic;
    const PhysicsHelper::MassProperties frame = PhysicsHelper::GetMassProperties();
    // The tensor is infinite, and 1 / infinity is 0 in floating point, so the inverse inertia is
    // zero on each axis and contacts cannot set the body spinning.
    const platform::engine::float3 inverseInertia{1.0f / frame.InertiaTensor.x, 1.0f / frame.InertiaTensor.y,
                                                  1.0f / frame.InertiaTensor.z};
    if (dynamic) {
        // Catches NaN, infinity, zero and negatives. Zero would give an infinite inverse mass, and
        // infinity an inverse mass of 0, which is a body that nothing can push.
        if (!(std::isfinite(mass) && mass > 0.0f)) {
            app::Dbg::LogError("CreatePhysicsBody: entity {0}:{1} has mass {2}, which is not a positive finite number; "
                               "it gets mass 1",
                               entity.Index, entity.Version, mass);
            mass = 1.0f;
        }
        rec.template Add<BodyMass>(entity, BodyMass{1.0f / mass, inverseInertia});
    } else {
        // With an inverse mass of 0 no impulse changes this body's velocity; it moves only as its
        // velocity is set.
        rec.template Add<BodyMass>(entity, BodyMass{0.0f, inverseInertia});
    }
    rec.template Add<BodyVelocity>(entity, BodyVelocity{});
    if (dynamic) rec.template Add<BodyDamping>(entity, BodyDamping{linearDamping, 0.0f});
    rec.template Add<BodyGravityFactor>(entity, BodyGravityFactor{0.0f});
}

// Writes through the lookup and not through a recorder, so the velocity is zero as soon as this
// returns. An entity without BodyVelocity, such as one built as Static, is left alone.
void StopBody(platform::ecs::Entity entity, const platform::ecs::ComponentLookup<BodyVelocity>& velocities) {
    if (BodyVelocity* v = velocities.TryGet(entity)) {
        v->Linear = {};
        v->Angular = {};
    }
}

// Only the two dynamic collision types change collider; with another type the entity keeps its own
// and is merely stopped. RestoreAfterDash picks the sphere by the type it is given, so it undoes
// this swap only when it gets the entity's same type again.
template <class Recorder>
void SwapForDash(platform::ecs::Entity entity, const SharedColliders& cache, app::ECollisionType type,
                 const platform::ecs::ComponentLookup<BodyVelocity>& velocities, Recorder rec, bool withMonster) {
    if (type == app::ECollisionType::Dynamic_All || type == app::ECollisionType::Dynamic_Character)
        rec.template Set<platform::physics::BodyCollider>(entity, {withMonster ? cache.Sphere_Monster : cache.Sphere_None});
    StopBody(entity, velocities);
}

template <class Recorder>
void RestoreAfterDash(platform::ecs::Entity entity, const SharedColliders& cache, app::ECollisionType type,
                      const platform::ecs::ComponentLookup<BodyVelocity>& velocities, Recorder rec) {
    if (type == app::ECollisionType::Dynamic_Character)
        rec.template Set<platform::physics::BodyCollider>(entity, {cache.Sphere_Character});
    else if (type == app::ECollisionType::Dynamic_All)
        rec.template Set<platform::physics::BodyCollider>(entity, {cache.Sphere_Creature});
    StopBody(entity, velocities);
}

// The rule's acceptance of a candidate (the same as the damage rules' hit-rule check).
bool Accepts(app::EHitRule rule, platform::ecs::Entity attacker, ETeamId attackerTeam, platform::ecs::Entity hit,
             ETeamId hitTeam) {
    // EnemyAndTeam leaves out only the attacker, while SelfAndTeam compares teams and so lets the
    // attacker through when its tag has attackerTeam. Enemy, and a value outside the listed cases,
    // ends at the team comparison below.
    switch (rule) {
        case app::EHitRule::EnemyAndTeam: return hit != attacker;
        case app::EHitRule::All: return true;
        case app::EHitRule::SelfAndTeam: return hitTeam == attackerTeam;
        case app::EHitRule::Enemy: break;
    }
    return hitTeam != attackerTeam;
}

// The rule's number is what GetLayer tests: above zero it widens the search to the Creature layer,
// otherwise the team decides.
uint32_t LayerOf(ETeamId teamId, app::EHitRule rule) {
    return PhysicsHelper::GetLayer(teamId, static_cast<int32_t>(rule));
}

// A candidate for the enemy queries: a creature, alive, and accepted by the rule.
struct Candidates {
    platform::ecs::Entity Attacker;
    ETeamId TeamId;
    app::EHitRule Rule;
    const platform::ecs::ComponentLookup<CreatureTag>& Creatures;
    const platform::ecs::ComponentLookup<InDeadTag>& Deads;

    // The entity is found once for all its reads: this runs for every hit of every query.
    bool Accept(platform::ecs::Entity e, const platform::ecs::EntityLocation& at) const {
        // One location serves both lookups, so the entity is not searched for twice. An entity
        // with no CreatureTag is turned away before its death state is read.
        const CreatureTag* tag = Creatures.TryGet(at);
        if (!tag || Deads.IsEnabled(at)) return false;
        return Accepts(Rule, Attacker, TeamId, e, tag->TeamId);
    }
    bool Accept(platform::ecs::Entity e) const { return Accept(e, Creatures.Locate(e)); }
};

// One scratch list per thread: the queries run inside jobs and keep nothing between calls.
template <class Hit>
std::vector<Hit>& Scratch() {
    // Distance hits and cast hits have separate lists, one of each per thread. Calls on a thread
    // share them, so a function must be done with its reference before another borrows the same
    // kind.
    thread_local std::vector<Hit> hits;
    return hits;
}

enum class Pick { Nearest, Farthest };

bool PickEnemy(Pick pick, platform::ecs::Entity attacker, const platform::physics::PhysicsWorld& world,
               platform::engine::float3 position, float radius,
               const platform::ecs::ComponentLookup<CreatureTag>& creatures,
               const platform::ecs::ComponentLookup<InDeadTag>& deads,
               const platform::ecs::ComponentLookup<DisableAutoTargetTag>& bans, ETeamId teamId,
               platform::ecs::Entity& result, app::EHitRule hitRule) {
    // Cleared first, so a false return comes with a null result and not with the caller's old
    // target.
    result = platform::ecs::Entity::Null();
    // Walking the hits in the world's order (distance, then index) and keeping a strictly better
    // key gives the best key, ties to the lower index; the same choice is made here without
    // gathering and sorting the hits.
    struct Best final : platform::physics::PhysicsWorld::OverlapVisitor {
        Best(const Candidates& filter, const platform::ecs::ComponentLookup<DisableAutoTargetTag>& bans,
             platform::engine::float3 from, Pick mode)
            : Filter(filter), Bans(bans), From(from), Mode(mode),
              Key(mode == Pick::Nearest ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max()) {}
        const Candidates& Filter;
        const platform::ecs::ComponentLookup<DisableAutoTargetTag>& Bans;
        platform::engine::float3 From;
        Pick Mode;
        float Key;
        // Guards the tie test: until a hit has been accepted, Entity is no real candidate to
        // compare indices with.
        bool Found = false;
        platform::ecs::Entity Entity;
        void Visit(std::span<const DistanceHit> hits) override {
            for (const DistanceHit& hit : hits) Consider(hit);
        }
        void Consider(const DistanceHit& hit) {
            const platform::ecs::Entity e{hit.Entity.Index, hit.Entity.Version};
            const platform::engine::float3 d = hit.Position - From;
            // Squared distance ranks the same as distance and needs no root: hits 3 and 4 units
            // away compare as 9 and 16.
            const float key = d.x * d.x + d.y * d.y + d.z * d.z;
            // On an equal key the lower index wins, whatever order the hits come in: with key 9
            // held by index 12, a hit of index 7 replaces it and one of index 20 does not.
            const bool better = Mode == Pick::Nearest ? key < Key : key > Key;
            // The key first: the creature lookups are only worth it for a hit that would win.
            if (!better && !(Found && key == Key && e.Index < Entity.Index)) return;
            const platform::ecs::EntityLocation at = Bans.Locate(e);
            if (!Filter.Accept(e, at) || Bans.IsEnabled(at)) return;
            // Stored only after the filter has passed, so in a nearest search a dead or banned
            // creature at distance 1 does not hide a living one at distance 2.
            Key = key;
            Entity = e;
            Found = true;
        }
    };
    const Candidates filter{attacker, teamId, hitRule, creatures, deads};
    Best best(filter, bans, position, pick);
    world.VisitOverlaps(position, radius, PhysicsLayers::GetFilter(LayerOf(teamId, hitRule)), best);
    if (best.Found) result = best.Entity;
    return best.Found;
}

}  // namespace

ColliderRef PhysicsHelper::CreateSphereCollier(float3 center, float radius, uint32_t belongTo, uint32_t collidesWith) {
    return Collider::CreateSphere(center, radius, {belongTo, collidesWith, 0});
}

ColliderRef PhysicsHelper::CreateBoxCollider(float3 center, float3 size, uint32_t belongTo, uint32_t collidesWith) {
    return Collider::CreateBox(center, size, {belongTo, collidesWith, 0});
}

PhysicsHelper::MassProperties PhysicsHelper::GetMassProperties() {
    const float inf = std::numeric_limits<float>::infinity();
    return {float3{0, 0, 0}, quaternion::identity(), float3{inf, inf, inf}};
}

void PhysicsHelper::CreatePhysicsBody(Entity entity, MotionType motionType, CommandBuffer& ecb, float mass,
                                      float linearDamping) {
    AddBody(entity, motionType, SerialRecorder{ecb}, mass, linearDamping);
}

void PhysicsHelper::CreatePhysicsBody(Entity entity, MotionType motionType, CommandBuffer::ParallelWriter& ecb,
                                      int32_t sortKey, float mass, float linearDamping) {
    AddBody(entity, motionType, ParallelRecorder{ecb, sortKey}, mass, linearDamping);
}

void PhysicsHelper::DisablePhysics(Entity entity, const SharedColliders& cache, app::ECollisionType collisionType,
                                   const Lookup<BodyVelocity>& velocities, CommandBuffer& ecb, bool withMonster) {
    SwapForDash(entity, cache, collisionType, velocities, SerialRecorder{ecb}, withMonster);
}

void PhysicsHelper::DisablePhysics(Entity entity, const SharedColliders& cache, app::ECollisionType collisionType,
                                   const Lookup<BodyVelocity>& velocities, CommandBuffer::ParallelWriter& ecb,
                                   int32_t sortKey, bool withMonster) {
    SwapForDash(entity, cache, collisionType, velocities, ParallelRecorder{ecb, sortKey}, withMonster);
}

void PhysicsHelper::EnablePhysics(Entity entity, const SharedColliders& cache, app::ECollisionType collisionType,
                                  const Lookup<BodyVelocity>& velocities, CommandBuffer& ecb) {
    RestoreAfterDash(entity, cache, collisionType, velocities, SerialRecorder{ecb});
}

void PhysicsHelper::EnablePhysics(Entity entity, const SharedColliders& cache, app::ECollisionType collisionType,
                                  const Lookup<BodyVelocity>& velocities, CommandBuffer::ParallelWriter& ecb,
                                  int32_t sortKey) {
    RestoreAfterDash(entity, cache, collisionType, velocities, ParallelRecorder{ecb, sortKey});
}

// Gives the layer to search, seen from the attacker: GetLayer(Player, 0) is Monster, while
// GetLayer(Player, 1) is Creature. Teams not listed also get Creature, which leaves telling friend
// from foe to the Accepts check in the enemy queries.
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

// castDist counts in lengths of direction, since nothing is normalised here: direction (2, 0, 0)
// with castDist 5 ends 10 units from start. The other casts below build their end point the same
// way.
bool PhysicsHelper::RayCast(const PhysicsWorld& world, uint32_t layer, float3 start, float3 direction, float castDist,
                            CastHit& hit) {
    return world.CastRay(RaycastInput{start, start + direction * castDist, PhysicsLayers::GetFilter(layer)}, hit);
}

bool PhysicsHelper::RayCastAll(const PhysicsWorld& world, uint32_t layer, float3 start, float3 direction,
                               float castDist, std::vector<CastHit>& hits) {
    return world.CastRay(RaycastInput{start, start + direction * castDist, PhysicsLayers::GetFilter(layer)}, hits);
}

bool PhysicsHelper::GetNearestEnemy(Entity attacker, const PhysicsWorld& world, float3 position, float radius,
                                    const Lookup<CreatureTag>& creatures, const Lookup<InDeadTag>& deads,
                                    const Lookup<DisableAutoTargetTag>& autoTargetBans, ETeamId teamId,
                                    Entity& result, app::EHitRule hitRule) {
    return PickEnemy(Pick::Nearest, attacker, world, position, radius, creatures, deads, autoTargetBans, teamId,
                     result, hitRule);
}

bool PhysicsHelper::GetFarEnemy(Entity attacker, const PhysicsWorld& world, float3 position, float radius,
                                const Lookup<CreatureTag>& creatures, const Lookup<InDeadTag>& deads,
                                const Lookup<DisableAutoTargetTag>& autoTargetBans, ETeamId teamId, Entity& result,
                                app::EHitRule hitRule) {
    return PickEnemy(Pick::Farthest, attacker, world, position, radius, creatures, deads, autoTargetBans, teamId,
                     result, hitRule);
}

// Unlike the nearest and farthest picks, this one takes no DisableAutoTargetTag lookup, so
// creatures barred from auto targeting are listed too.
bool PhysicsHelper::OverlapEnemies(Entity attacker, const PhysicsWorld& world, float3 position, float radius,
                                   const Lookup<CreatureTag>& creatures, const Lookup<InDeadTag>& deads,
                                   ETeamId teamId, app::EHitRule hitRule, std::vector<Entity>& result) {
    result.clear();
    std::vector<DistanceHit>& hits = Scratch<DistanceHit>();
    world.OverlapSphere(position, radius, PhysicsLayers::GetFilter(LayerOf(teamId, hitRule)), hits);
    const Candidates filter{attacker, teamId, hitRule, creatures, deads};
    for (const DistanceHit& hit : hits) {
        const Entity e{hit.Entity.Index, hit.Entity.Version};
        if (filter.Accept(e)) result.push_back(e);
    }
    // Empties the shared list but keeps its storage, so the next query on this thread can reuse it
    // and does not meet old hits.
    hits.clear();
    return !result.empty();
}

namespace {

// Appends in the order of the hits and removes no duplicates, so an entity hit twice is listed
// twice. The return value looks at the whole of result, which is why both callers clear it first.
bool KeepCastHits(const std::vector<CastHit>& hits, const Candidates& filter, std::vector<platform::ecs::Entity>& result) {
    for (const CastHit& hit : hits) {
        const platform::ecs::Entity e{hit.Entity.Index, hit.Entity.Version};
        if (filter.Accept(e)) result.push_back(e);
    }
    return !result.empty();
}

}  // namespace

bool PhysicsHelper::RayCastEnemy(Entity attacker, const PhysicsWorld& world, float3 start, float3 direction,
                                 float castDist, const Lookup<CreatureTag>& creatures, const Lookup<InDeadTag>& deads,
                                 ETeamId teamId, app::EHitRule hitRule, std::vector<Entity>& result) {
    result.clear();
    std::vector<CastHit>& hits = Scratch<CastHit>();
    world.CastRay(RaycastInput{start, start + direction * castDist, PhysicsLayers::GetFilter(LayerOf(teamId, hitRule))},
                  hits);
    const bool found = KeepCastHits(hits, {attacker, teamId, hitRule, creatures, deads}, result);
    hits.clear();
    return found;
}

bool PhysicsHelper::SphereCastAllEnemies(Entity attacker, const PhysicsWorld& world, float3 start, float3 direction,
                                         float castDist, float radius, const Lookup<CreatureTag>& creatures,
                                         const Lookup<InDeadTag>& deads, ETeamId teamId, app::EHitRule hitRule,
                                         std::vector<Entity>& result) {
    result.clear();
    // Both limits are exclusive, so a distance of exactly 100 is refused, and the negated form
    // also refuses NaN. result is already empty by then, so the caller sees no old entries.
    // RayCastEnemy has no such limits.
    if (!(castDist > 0.001f && castDist < 100.0f)) return false;
    std::vector<CastHit>& hits = Scratch<CastHit>();
    world.CastSphere(SphereCastInput{start, start + direction * castDist, radius,
                                     PhysicsLayers::GetFilter(LayerOf(teamId, hitRule))},
                     hits);
    const bool found = KeepCastHits(hits, {attacker, teamId, hitRule, creatures, deads}, result);
    hits.clear();
    return found;
}

// Tries the step straight on, then along the wall, and at last chooses between standing still and
// going straight on anyway. A step that is taken has the full dist; it is not shortened to the gap
// before a wall.
PhysicsHelper::float3 PhysicsHelper::Move(const PhysicsWorld& world, float3 position, float3 direction, float dist,
                                          float radius) {
    // The ray starts at position, so the radius is added to notice a wall before the body's edge
    // reaches it: a step of 0.2 with radius 0.5 looks 0.7 ahead.
    const float reach = dist + radius;
    CastHit hit;
    if (!RayCast(world, PhysicsLayers::DontMove, position, direction, reach, hit)) return position + direction * dist;

    // The signed angle between the step and the way into the wall, seen from above.
    const float a = app::MathHelper::AngleSigned(direction, -hit.SurfaceNormal, float3{0, 0, -1});
    // Within 5 degrees of head-on the slide is skipped. A NaN angle fails the test as well and
    // goes the same way.
    if (std::fabs(a) > 5.0f) {
        // Turning by what is missing to a right angle lays the step along the wall, on the side it
        // already leans to: an angle of 30 gives a turn of 60, and -30 gives -60.
        const float3 slide = app::MathHelper::RotateForward(direction, (a > 0 ? 90.0f : -90.0f) - a);
        if (!RayCast(world, PhysicsLayers::DontMove, position, slide, reach, hit)) return position + slide * dist;
    }
    // The way ahead is blocked by now. If the way back is free the body stays where it is; if
    // something is within reach on both sides, it takes the full step forward instead of staying
    // wedged.
    if (!RayCast(world, PhysicsLayers::DontMove, position, -direction, reach, hit)) return position;
    return position + direction * dist;
}

}  // namespace battle
