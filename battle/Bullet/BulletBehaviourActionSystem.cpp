/*
 * Drains the queue of fired rules on each bullet and turns every entry into an action. OnUpdate
 * gathers the hero, the global and config entities, the physics world and the lookups into one
 * job, then runs that job over the bullets in parallel. The job loads the bullet's row once, then
 * each queued rule's row, and offers the rule to Steer first and to Affect only if Steer declines
 * it. Deferred changes go through one shared writer under the bullet's key.
 */
#include "battle/Bullet/BulletBehaviourActionSystem.h"

#include "battle/Bullet/BulletBehaviourActionJob.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/CacheHelper.h"
#include "platform/physics/PhysicsWorld.h"

namespace battle {

using platform::ecs::DynamicBuffer;
using platform::ecs::Entity;

// Returns false and leaves out untouched when the entity has no world matrix, so callers must test
// the result before using the position.
bool BulletBehaviourActionJob::WorldPosition(Entity e, float3& out) const {
    const auto* m = WorldMatrices.TryGet(e);
    if (!m) return false;
    out = platform::engine::TranslationOf(m->Value);
    return true;
}

void BulletBehaviourActionJob::operator()(Entity bullet, int32_t key, DynamicBuffer<BulletActionBuffer> queue,
                                          BulletProperties& b, BulletTriggerData& data, app::RandomSeed& random,
                                          DynamicBuffer<BulletHitCreature> hits,
                                          const platform::ecs::EntityTransform& transform) const {
    // Visit keeps a reference to this local row, so a Visit must not outlive the call. A bullet
    // without a row leaves early, with its queue and enabled bit unchanged.
    BulletConfig row;
    if (!CacheHelper::GetBulletConfig(b.BulletId, CacheEntity, Cache, row)) return;
    Visit v{bullet, key, b, data, hits, random, transform.Position, row};
    // Taking entries from the end means no remaining entry shifts: with three queued, indices 2, 1
    // and 0 go in turn.
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        // Copied before the removal, because the slot is gone by the time HitNormal is read below.
        const BulletActionBuffer entry = queue[i];
        queue.RemoveAt(i);
        BulletBehaviourConfig rule;
        // The entry has already left the queue, so an unknown rule id is dropped and not tried
        // again.
        if (!CacheHelper::GetBulletBehaviourConfig(entry.BehaviourId, CacheEntity, Cache, rule)) continue;
        if (!Steer(v, rule, entry.HitNormal)) Affect(v, rule);
    }
    Writer.SetBufferEnabled<BulletActionBuffer>(key, bullet, false);
}

void BulletBehaviourActionSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bullets_ = Query<platform::ecs::Buffer<BulletActionBuffer>, BulletProperties, BulletTriggerData, app::RandomSeed,
                     platform::ecs::Buffer<BulletHitCreature>, const platform::ecs::EntityTransform>();
    Cache_ = Lookup<CacheProperties>();
    WorldMatrices_ = Lookup<platform::ecs::WorldMatrix>();
    CreatureTags_ = Lookup<CreatureTag>();
    Deads_ = Lookup<InDeadTag>();
    AutoTargetBans_ = Lookup<DisableAutoTargetTag>();
    Summons_ = LookupBuffer<SummonEntities>();
    Volleys_ = LookupBuffer<ShootBulletBuffer>();
    Absorbs_ = Lookup<CreatureAbsorbTag>();
    Rules_ = RuleLookups(GetWorld());
}

void BulletBehaviourActionSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    // While paused the queues are left alone, so rules already queued still run after the pause.
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    // The hero is there whenever bullets fly; before he is, the actions aimed at him find nobody.
    const Entity hero = world.HasSingleton<LocalPlayerTag>() ? world.GetSingletonEntity<LocalPlayerTag>()
                                                              : Entity::Null();
    // Filled by position, so the order here must match the job's field order. It borrows the
    // lookups and the local writer by reference and must not outlive this update.
    const BulletBehaviourActionJob job{hero,
                                       global->Entity,
                                       world.GetSingletonEntity<CacheProperties>(),
                                       world.GetResource<platform::physics::PhysicsWorld>(),
                                       Cache_,
                                       WorldMatrices_,
                                       CreatureTags_,
                                       Deads_,
                                       AutoTargetBans_,
                                       Summons_,
                                       Volleys_,
                                       Absorbs_,
                                       Rules_,
                                       writer};
    Bullets_.ParallelForEach([&](Entity bullet, int32_t key, DynamicBuffer<BulletActionBuffer> queue,
                                 BulletProperties& b, BulletTriggerData& data, app::RandomSeed& random,
                                 DynamicBuffer<BulletHitCreature> hits, const platform::ecs::EntityTransform& t) {
        job(bullet, key, queue, b, data, random, hits, t);
    });
}

}  // namespace battle
