// Config rows by id for job code: the same scan as CacheAspect, through a read-only lookup of the
// cache entity's CacheProperties captured when the job was scheduled. A miss logs an error naming
// the lookup and the id, and gives false and an all-zero row. Safe from any thread.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/Game/EElement.h"
#include "battle/Cache/CacheProperties.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/Entity.h"

namespace battle {

class CacheHelper {
public:
    using Lookup = platform::ecs::ComponentLookup<CacheProperties>;

    static bool GetMonsterConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, MonsterConfig& out);
    static bool GetPlayerConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, PlayerConfig& out);
    static bool GetBulletConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, BulletConfig& out);
    static bool GetBulletBehaviourConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup,
                                         BulletBehaviourConfig& out);
    static bool GetDropItemConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup,
                                  DropItemConfig& out);
    static bool GetBuffConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, BuffConfig& out);
    static bool GetSkillConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, SkillConfig& out);
    static bool GetElementConfig(app::EElement id, platform::ecs::Entity cache, const Lookup& lookup,
                                 ElementConfig& out);
};

// Bullet rows by id for a loop over many bullets: the row in the cache itself, found by a binary
// search instead of a scan and a copy. It keeps the cache's (immutable) table alive and is rebuilt
// when the cache holds another one; a miss logs as CacheHelper::GetBulletConfig does.
class BulletConfigIndex {
public:
    // Main thread, before the jobs that call Find.
    void Refresh(platform::ecs::Entity cache, const CacheHelper::Lookup& lookup);
    // The first row of the id, as the scan finds it; null on a miss. Safe from any thread.
    const BulletConfig* Find(int32_t id) const;

private:
    CacheBlob<CacheBulletConfig> Table_;
    std::vector<std::pair<int32_t, const BulletConfig*>> ById_;
};

}  // namespace battle
