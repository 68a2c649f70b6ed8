#include "battle/Bullet/BulletCheckMasterSystem.h"

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/rules/RowPrefetch.h"

namespace battle {

using platform::ecs::Entity;

void BulletCheckMasterSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Bullets_ = Query<const BulletProperties>();
    Bullets_.WithNone<BulletDestroyTag>();  // by the enabled bits, not a look-up per bullet
    Transforms_ = Lookup<platform::ecs::EntityTransform>();
}

void BulletCheckMasterSystem::OnUpdate() {
    if (Bullets_.IsEmpty()) return;
    auto& world = GetWorld();
    const auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!global || global->InPause()) return;
    auto writer = Commands().AsParallelWriter();
    // Bullets of one owner lie together: its look-up is made once per run of them.
    Present_.Reset(world.Jobs().WorkerCount() + 1);
    Bullets_.ParallelForEach([&](Entity bullet, int32_t key, const BulletProperties& b) {
        PrefetchRowAhead(b);  // one field of a wide row: the loop waits on memory alone
        if (Present_.Get(b.MasterCreature, [&] { return Transforms_.HasComponent(b.MasterCreature); })) return;
        writer.SetComponentEnabled<BulletDestroyTag>(key, bullet, true);
    });
}

}  // namespace battle
