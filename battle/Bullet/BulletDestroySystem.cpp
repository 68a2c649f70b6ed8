/*
 * Ages each enabled destroy tag by one per update and, once the count reaches 3, hands the bullet
 * to the global entity's destroy buffer.
 */
#include "battle/Bullet/BulletDestroySystem.h"

#include "battle/Global/EntityDestroyBuffer.h"
#include "battle/Global/GlobalInitialized.h"

namespace battle {

using platform::ecs::Entity;

void BulletDestroySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    Finished_ = Query<BulletDestroyTag>();
}

void BulletDestroySystem::OnUpdate() {
    if (Finished_.IsEmpty()) return;
    const Entity global = GetWorld().GetSingletonEntity<GlobalInitialized>();
    auto writer = Commands().AsParallelWriter();
    Finished_.ParallelForEach([&](Entity bullet, int32_t key, BulletDestroyTag& tag) {
        ++tag.FrameCounter;
        if (tag.FrameCounter <= 2) return;
        // Takes the bullet out of Finished_, so that later updates do not queue it for destruction
        // again.
        writer.SetComponentEnabled<BulletDestroyTag>(key, bullet, false);
        writer.AppendToBuffer(key, global, EntityDestroyBuffer{bullet});
    });
}

}  // namespace battle
