#include "battle/Bullet/BulletCheckMasterSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/RowPrefetch.h"

namespace battle {

using platform::ecs::Entity;
using platform::ecs::EntityTransform;

void BulletCheckMasterSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    // BulletMoveSystem visits Query<EntityTransform, BulletProperties, RandomSeed>().WithNone<
    // BulletBombTag, BulletDestroyTag>() and checks those itself; these are the other unfinished ones
    // (the enabled bits choose, not a look-up per bullet).
    Exploding_ = Query<const BulletProperties>();
    Exploding_.WithAll<EntityTransform, app::RandomSeed, BulletBombTag>().WithNone<BulletDestroyTag>();
    WithoutTransform_ = Query<const BulletProperties>();
    WithoutTransform_.WithNone<EntityTransform, BulletDestroyTag>();
    WithoutRandom_ = Query<const BulletProperties>();
    WithoutRandom_.WithAll<EntityTransform>().WithNone<app::RandomSeed, BulletDestroyTag>();
    Transforms_ = Lookup<EntityTransform>();
}

void BulletCheckMasterSystem::OnUpdate() {
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    // Bullets of one owner lie together: its look-up is made once per run of them.
    Present_.Reset(world.Jobs().WorkerCount() + 1);
    for (Bullets* bullets : {&Exploding_, &WithoutTransform_, &WithoutRandom_}) {
        if (bullets->IsEmpty()) continue;
        bullets->ParallelForEach([&](Entity bullet, int32_t key, const BulletProperties& b) {
            PrefetchRowAhead(b);  // one field of a wide row: the loop waits on memory alone
            if (Present_.Get(b.MasterCreature, [&] { return Transforms_.HasComponent(b.MasterCreature); })) return;
            writer.SetComponentEnabled<BulletDestroyTag>(key, bullet, true);
        });
    }
}

}  // namespace battle
