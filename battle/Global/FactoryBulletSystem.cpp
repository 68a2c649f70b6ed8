/*
 * Empties the bullet queue in each update that gets past the guards, building through
 * FactoryHelper until the live count reaches the cap and discarding the rest. The count is taken
 * once by query and then kept by hand, because bullets recorded in the command buffer are not yet
 * there to be counted.
 */
#include "battle/Global/FactoryBulletSystem.h"

#include "app/Debug/Dbg.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/rules/FactoryHelper.h"

namespace battle {

void FactoryBulletSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
    Rules_ = RuleLookups(GetWorld());
    Bullets_ = Query<const BulletProperties>();
}

void FactoryBulletSystem::OnUpdate() {
    auto& world = GetWorld();
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    const auto cache = CacheAspect::TryGet(world, world.GetSingletonEntity<CacheInitialed>());
    if (!global || !cache) return;
    platform::ecs::CommandBuffer& cmd = Commands();
    auto queue = global->BulletCreateBuffer;
    // The last guard against runaway content: every request may make one bullet.
    int64_t live = Bullets_.Count();
    int32_t dropped = 0;
    for (int32_t i = queue.Length() - 1; i >= 0; --i) {
        const BulletCreateBuffer request = queue[i];
        // With 19998 live and five requests, the newest two are built and the other three dropped.
        if (live < MaxLiveBullets) {
            FactoryHelper::CreateBullet(*global, *cache, request, cmd, Rules_);
            ++live;
        } else {
            ++dropped;
        }
        queue.RemoveAt(i);
    }
    if (dropped == 0) return;
    const float now = global->Time();
    // DropSaid_ lets the first drop be logged whatever the clock says. After a line at 12.5 the
    // next can come at 13.5, and it counts only its own update's drops.
    if (DropSaid_ && now < NextDropLog_) return;
    DropSaid_ = true;
    NextDropLog_ = now + 1;
    app::Dbg::LogError("bullet requests dropped: {0} (a battle keeps at most {1} live bullets)", dropped,
                       MaxLiveBullets);
}

}  // namespace battle
