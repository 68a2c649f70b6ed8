#include "battle/Cache/CacheInitialSystem.h"

#include <utility>

#include "battle/Cache/CacheInitTag.h"
#include "battle/Cache/CacheInitialed.h"
#include "battle/Cache/ConfigCacheBuild.h"

namespace battle {

void CacheInitialSystem::OnCreate() {
    RequireForUpdate<CacheInitTag>();
}

void CacheInitialSystem::OnUpdate() {
    const platform::ecs::Entity cache = GetWorld().GetSingletonEntity<CacheInitTag>();
    if (cache.IsNull()) return;  // none, or more than one: nothing to decide between

    ConfigCacheContent built;
    if (!BuildConfigCache(built)) return;  // nothing recorded: the tag stays and the build retries

    platform::ecs::CommandBuffer& cmd = Commands();
    cmd.RemoveComponent<CacheInitTag>(cache);
    cmd.AddComponent(cache, built.HitEffect);
    cmd.AddComponent(cache, std::move(built.Properties));
    cmd.AddComponent(cache, CacheInitialed{});
}

}  // namespace battle
