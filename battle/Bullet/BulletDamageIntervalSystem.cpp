/*
 * Five queries that share no list cover what the hit test passes over, and each update takes the
 * frame's time off their timers in parallel, so every list is counted down at most once here.
 */
#include "battle/Bullet/BulletDamageIntervalSystem.h"

#include "battle/Bullet/BulletHitTimers.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Buffer;
using platform::ecs::EntityTransform;

void BulletDamageIntervalSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    // BulletHitSystem visits Query<BulletProperties, Buffer<BulletHitCreature>, RandomSeed,
    // const EntityTransform>().WithNone<BulletBombTag, BulletDestroyTag>(); these are the rest.
    WithoutProperties_ = Query<Buffer<BulletHitCreature>>();
    // Each of the first three queries requires what the ones before it exclude, so a bullet
    // lacking several parts lands only in the first that fits: with neither generator nor
    // transform it belongs to WithoutRandom_.
    WithoutProperties_.WithNone<BulletProperties>();
    WithoutRandom_ = Query<Buffer<BulletHitCreature>>();
    WithoutRandom_.WithAll<BulletProperties>().WithNone<app::RandomSeed>();
    WithoutTransform_ = Query<Buffer<BulletHitCreature>>();
    WithoutTransform_.WithAll<BulletProperties, app::RandomSeed>().WithNone<EntityTransform>();
    Exploding_ = Query<Buffer<BulletHitCreature>>();
    Exploding_.WithAll<BulletProperties, app::RandomSeed, EntityTransform, BulletBombTag>();
    Finished_ = Query<Buffer<BulletHitCreature>>();
    // A bullet both exploding and finished already matches Exploding_; without excluding the bomb
    // tag here, its timers would lose dt twice in one frame.
    Finished_.WithAll<BulletProperties, app::RandomSeed, EntityTransform, BulletDestroyTag>().WithNone<BulletBombTag>();
}

void BulletDamageIntervalSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    const float dt = DeltaTime();
    auto countDown = [dt](platform::ecs::DynamicBuffer<BulletHitCreature> hits) { CountDownHitTimers(hits, dt); };
    for (Lists* lists : {&WithoutProperties_, &WithoutRandom_, &WithoutTransform_, &Exploding_, &Finished_})
        if (!lists->IsEmpty()) lists->ParallelForEach(countDown);
}

}  // namespace battle
