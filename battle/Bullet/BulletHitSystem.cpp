#include "battle/Bullet/BulletHitSystem.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/Game/BuffType.h"
#include "app/Utility/MathHelper.h"
#include "battle/Bullet/BulletHitTimers.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/BuffHelper.h"
#include "battle/rules/BulletHelper.h"
#include "battle/rules/CacheHelper.h"
#include "battle/rules/DamageHelper.h"
#include "battle/rules/IdList.h"
#include "battle/rules/PhysicsHelper.h"
#include "battle/rules/PhysicsLayers.h"
#include "battle/rules/RowPrefetch.h"
#include "battle/rules/SkillHelper.h"
#include "platform/engine/EngineLog.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using app::MathHelper;
using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;
using platform::engine::float3;
using platform::physics::CastHit;
using platform::physics::DistanceHit;

namespace {

constexpr float kReachFactor = 0.25f;
constexpr float kMaxReach = 100.0f;
constexpr float kCastDistance = 0.1f;
constexpr float kReflectedLifetime = 5.0f;

float3 Mirror(float3 v, float3 n) { return v - n * (2.0f * Dot(v, n)); }
Entity ToEntity(platform::physics::BodyEntity b) { return Entity{b.Index, b.Version}; }
bool Finite(float f) { return std::isfinite(f); }

struct HitJob {
    Entity Global;
    Entity CacheEntity;
    const platform::physics::PhysicsWorld* Physics;
    const platform::ecs::ComponentLookup<CacheProperties>& Cache;
    const BulletConfigIndex& Rows;
    BulletRowMemo& Row;
    const platform::ecs::ComponentLookup<platform::ecs::EntityTransform>& Transforms;
    const platform::ecs::ComponentLookup<InDeadTag>& Deads;
    const platform::ecs::ComponentLookup<DisableBulletHitTag>& HitBans;
    const platform::ecs::ComponentLookup<BulletCollisionTag>& Bodies;
    const platform::ecs::ComponentLookup<BulletRepel>& Repels;
    const platform::ecs::BufferLookup<BulletTriggerBuffer>& Triggers;
    const RuleLookups& Rules;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;
    // Without a single bullet body in the world no ray can meet one: the cast is left out.
    bool AnyBodies;
    // Whether any buff in the world reflects bullets; without one no candidate is reflected.
    bool AnyReflect;
    BulletHitSystem::BanMemo& Bans;
    std::vector<BulletHitSystem::Scratch>& Scratches;
    float Dt;

    BulletHitSystem::Scratch& ThreadScratch() const { return Scratches[platform::ecs::CurrentJob().Worker]; }

    struct Visit {
        Entity Bullet;
        int32_t Key;
        BulletProperties& B;
        DynamicBuffer<BulletHitCreature> Hits;
        app::RandomSeed& Random;
        const BulletConfig& Row;
        float3 Pos;
    };

    void Bomb(const Visit& v) const { Writer.SetComponentEnabled<BulletBombTag>(v.Key, v.Bullet, true); }

    static void Reflect(Visit& v, float3 normal, ETeamId team, bool keepTeam) {
        v.B.RunningDirection = Mirror(v.B.RunningDirection, normal);
        v.B.D1 = v.B.RunningDirection;
        v.B.ShootPos = v.Pos;
        v.B.RunningTime = 0;
        v.B.Reflected = true;
        if (v.B.ContTime <= 0) v.B.ContTime = kReflectedLifetime;
        if (!keepTeam) v.B.AtkValue.Team = team;
    }

    void Hit(Visit& v, float3 hitPos, Entity creature) const {
        BulletHelper::HitCreature(v.B, v.Bullet, Repels, Global, CacheEntity, Cache, v.Random, v.Pos, hitPos, v.Hits,
                                  Writer, v.Key, creature, false, Rules);
    }

    // From the back: what the bullet touches now it mostly hit in the last frames, and a long
    // list is scanned for each candidate.
    static bool AlreadyHit(const DynamicBuffer<BulletHitCreature>& hits, Entity e) {
        for (int32_t i = hits.Length() - 1; i >= 0; --i)
            if (hits[i].Value == e) return true;
        return false;
    }

    // Whether the loop over the creature hits stops.
    bool TryHit(Visit& v, Entity e, float3 hitPos, float3 normal, bool moving) const {
        // Without a reflecting buff anywhere a creature on the list can only be passed over, and
        // every test before the list's has no effect: most candidates end here unread.
        if (!AnyReflect && AlreadyHit(v.Hits, e)) return false;
        // Found once for its three reads: most candidates are creatures the bullet has already hit.
        const platform::ecs::EntityLocation at = Deads.Locate(e);
        const CreatureProperties* creature = Rules.Creatures.TryGet(at);
        if (!creature || Deads.IsEnabled(at) || HitBans.IsEnabled(at)) return false;
        if (!DamageHelper::CheckHitRule(v.Row.HitSameTeam, v.B.MasterCreature, v.B.AtkValue.Team, e,
                                        creature->AtkValue.Team))
            return false;
        int32_t keepTeam = 0;
        if (moving && BuffHelper::CheckBuffProb(e, v.Random, app::BuffType::ReflectBullet, keepTeam, Rules)) {
            Reflect(v, normal, creature->AtkValue.Team, keepTeam == 1);
            return true;
        }
        if (AlreadyHit(v.Hits, e)) return false;
        if (Triggers.IsEnabled(v.Bullet)) {
            BulletTriggerBuffer event;
            event.Type = app::EBulletBehaviourTrigger::OnHitEnemy;
            event.Enemy = e;
            Writer.AppendToBuffer(v.Key, v.Bullet, event);
        }
        Hit(v, hitPos, e);
        ++v.B.CurrDamageCount;
        if (v.B.MaxDamageCount <= 0 || v.B.CurrDamageCount < v.B.MaxDamageCount) return false;

        float3 bounce = Mirror(v.B.RunningDirection, normal);
        if (v.B.V1 < 0) bounce = -bounce;
        if (!BulletHelper::TryBounce(bounce, v.Pos, v.B)) {
            Bomb(v);
            return true;
        }
        if (MathHelper::IsValid(v.B.D2)) v.B.D2 = Mirror(v.B.D2, normal);
        v.B.AroundEntity = Entity::Null();
        v.B.AroundPos = {};
        SkillTriggerData trigger;
        trigger.Type = app::ESkillTrigger::OnBulletBounce;
        trigger.Pos = v.Pos;
        trigger.Forward = bounce;
        trigger.IntValue1 = v.Row.Id;
        trigger.IntValue2 = v.Row.ClassId;
        SkillHelper::DoSkillTrigger(v.B.MasterCreature, trigger, RuleWriter(Writer, v.Key), Rules);
        return false;
    }

    // Whether the bullet's owner has its hits banned for this bullet this frame: the same for every
    // bullet of the owner and kind, so walked once per run of them.
    bool Banned(const Visit& v) const {
        return Bans.Get({v.B.MasterCreature, v.B.BulletId}, [&] { return WalkBanned(v); });
    }
    bool WalkBanned(const Visit& v) const {
        IdList& values = ThreadScratch().Ids;
        values.Clear();
        BuffHelper::GetBuffAttachInt(v.B.MasterCreature, app::BuffType::BulletChangeBanHit, v.Row.Id, v.Row.ClassId, 0,
                                     Rules, values);
        if (values.IsEmpty()) return v.Row.BanHit;
        for (size_t i = 0; i < values.Length(); ++i)
            if (values[i] == 1) return true;
        return false;
    }

    // Enemy bullet bodies straight ahead; whether the visit ends here.
    bool MeetBodies(Visit& v, float reach) const {
        auto& casts = ThreadScratch().Casts;
        const platform::physics::RaycastInput ray{v.Pos, v.Pos + v.B.RunningDirection * reach,
                                                  PhysicsLayers::GetFilter(PhysicsLayers::Bullet)};
        if (!Physics->CastRay(ray, casts)) return false;
        // The bullet's own body never stops its ray.
        const auto first = std::find_if(casts.begin(), casts.end(), [&](const CastHit& h) {
            return ToEntity(h.Entity) != v.Bullet;
        });
        if (first == casts.end()) return false;
        const CastHit hit = *first;
        const BulletCollisionTag* body = Bodies.TryGet(ToEntity(hit.Entity));
        if (!body || body->Team == v.B.AtkValue.Team) return false;
        switch (body->CollisionWithBullet) {
            case app::ECollisionBulletType::DestroyEnemyBullet:
                Bomb(v);
                return true;
            case app::ECollisionBulletType::BounceEnemyBullet:
            case app::ECollisionBulletType::BounceEnemyBullet_DontChangeTeam:
                if (v.Row.ResourceId >= 1)
                    Reflect(v, hit.SurfaceNormal, body->Team,
                            body->CollisionWithBullet == app::ECollisionBulletType::BounceEnemyBullet_DontChangeTeam);
                return true;
            default:
                return false;
        }
    }

    void operator()(Entity bullet, int32_t key, BulletProperties& b, DynamicBuffer<BulletHitCreature> hits,
                    app::RandomSeed& random, const platform::ecs::EntityTransform& transform) const {
        PrefetchRowAhead(b);
        PrefetchRowAhead(b, 64);  // the attack's team
        PrefetchRowAhead(transform);
        // This frame's count-down of the re-hit timers, for every bullet visited here: the list is
        // read right after, and walking it here saves a walk of all lists of its own.
        CountDownHitTimers(hits, Dt);
        const BulletConfig* found = Row.Find(Rows, b.BulletId);
        if (!found) return;
        const BulletConfig& row = *found;
        Visit v{bullet, key, b, hits, random, row, transform.Position};

        if (Transforms.HasComponent(b.ForceHitCreature)) {
            Hit(v, v.Pos, b.ForceHitCreature);
            Bomb(v);
            return;
        }
        if (Banned(v)) return;
        if (MathHelper::IsNAN(b.RunningDirection)) {
            platform::engine::EngineLog::Error("Bullet error, RunningDirection is nan");
            return;
        }
        const float size = transform.Scale / b.ResourceScale;
        if (!Finite(size) || !Physics) return;  // a degenerate size reaches nothing
        const float reach = std::min(size * kReachFactor, kMaxReach);
        const bool moving = BulletHelper::CheckCanReflect(b);
        const bool still = b.V1 == 0 && b.V2 == 0 && b.VTurn == 0;
        if (moving && AnyBodies && MeetBodies(v, reach)) return;

        const auto filter = PhysicsLayers::GetFilter(
            PhysicsHelper::GetLayer(b.AtkValue.Team, static_cast<int32_t>(row.HitSameTeam)));
        BulletHitSystem::Scratch& scratch = ThreadScratch();
        if (still) {
            const bool sector = b.DamageShape == app::EDamageShape::Sector;
            if (!Physics->OverlapSphere(v.Pos, sector ? size : size * 0.5f, filter, scratch.Overlaps)) return;
            for (const DistanceHit& hit : scratch.Overlaps) {
                const Entity e = ToEntity(hit.Entity);
                if (sector) {
                    const auto* at = Transforms.TryGet(e);
                    const float3 toward = at ? at->Position - v.Pos : float3{};
                    if (at && !MathHelper::IsZero(toward) &&
                        MathHelper::Angle(b.RunningDirection, toward) > b.DamageShapeParam * 0.5f)
                        continue;
                }
                const float3 normal = BulletHelper::SafeNormalize(v.Pos - hit.Position);
                if (TryHit(v, e, hit.Position, normal, moving)) return;
            }
            return;
        }
        const platform::physics::SphereCastInput cast{v.Pos, v.Pos + b.RunningDirection * kCastDistance, reach, filter};
        if (!Physics->CastSphere(cast, scratch.Casts)) return;
        for (const CastHit& hit : scratch.Casts)
            if (TryHit(v, ToEntity(hit.Entity), hit.Position, hit.SurfaceNormal, moving)) return;
    }
};

}  // namespace

void BulletHitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bullets_ = Query<BulletProperties, platform::ecs::Buffer<BulletHitCreature>, app::RandomSeed,
                     const platform::ecs::EntityTransform>();
    // Exploding and finished bullets hit nothing: left out by the query's enabled bits instead of
    // a look-up per bullet (the rows keep their order, so the commands keep theirs).
    Bullets_.WithNone<BulletBombTag, BulletDestroyTag>();
    Cache_ = Lookup<CacheProperties>();
    Transforms_ = Lookup<platform::ecs::EntityTransform>();
    Deads_ = Lookup<InDeadTag>();
    HitBans_ = Lookup<DisableBulletHitTag>();
    Bodies_ = Lookup<BulletCollisionTag>();
    AnyBodies_ = Query<const BulletCollisionTag>();
    AnyBodies_.IncludeDisabled();
    Repels_ = Lookup<BulletRepel>();
    Triggers_ = LookupBuffer<BulletTriggerBuffer>();
    // Every buff a walk could reach, whatever its state.
    BuffTags_ = Query<const BuffTag>();
    BuffTags_.IncludeDisabled().IncludeTemplates();
    Rules_ = RuleLookups(GetWorld());
}

void BulletHitSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    Rows_.Refresh(world.GetSingletonEntity<CacheProperties>(), Cache_);
    Bans_.Reset(world.Jobs().WorkerCount() + 1);
    Row_.Reset(world.Jobs().WorkerCount() + 1);
    if (Scratch_.size() != world.Jobs().WorkerCount() + 1) Scratch_.resize(world.Jobs().WorkerCount() + 1);
    bool anyReflect = false;
    BuffTags_.ForEach([&](const BuffTag& tag) { anyReflect |= tag.BuffType == app::BuffType::ReflectBullet; });
    const HitJob job{global->Entity,
                     world.GetSingletonEntity<CacheProperties>(),
                     world.GetResource<platform::physics::PhysicsWorld>(),
                     Cache_,
                     Rows_,
                     Row_,
                     Transforms_,
                     Deads_,
                     HitBans_,
                     Bodies_,
                     Repels_,
                     Triggers_,
                     Rules_,
                     writer,
                     !AnyBodies_.IsEmpty(),
                     anyReflect,
                     Bans_,
                     Scratch_,
                     DeltaTime()};
    auto visit = [&](Entity bullet, int32_t key, BulletProperties& b, DynamicBuffer<BulletHitCreature> hits,
                     app::RandomSeed& random, const platform::ecs::EntityTransform& transform) {
        job(bullet, key, b, hits, random, transform);
    };
    if (world.Jobs().WorkerCount() == 0) {
        // On one thread, each list's entries (scattered over the buffer blocks) are asked for some
        // bullets ahead of the walk. The rows and their sort keys are those of the parallel loop.
        auto far = [](const BulletProperties&, DynamicBuffer<BulletHitCreature> hits, const app::RandomSeed&,
                      const platform::ecs::EntityTransform&) { PrefetchEntries(hits); };
        auto near = [](const BulletProperties&, DynamicBuffer<BulletHitCreature>, const app::RandomSeed&,
                       const platform::ecs::EntityTransform&) {};
        Bullets_.ForEachAhead<12, 1>(far, near, visit);
        return;
    }
    Bullets_.ParallelForEach(visit);
}

}  // namespace battle
