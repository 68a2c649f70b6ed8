// Config rows by id for job code: the same scan as CacheAspect, through a read-only lookup of the
// cache entity's CacheProperties captured when the job was scheduled. A miss logs an error naming
// the lookup and the id, and gives false and an all-zero row. Safe from any thread.
#pragma once

#include <cstdint>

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
    // The row in the cache itself (no copy), null on a miss (logged the same way).
    static const BulletConfig* FindBulletConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup);
    static bool GetBulletBehaviourConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup,
                                         BulletBehaviourConfig& out);
    static bool GetDropItemConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup,
                                  DropItemConfig& out);
    static bool GetBuffConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, BuffConfig& out);
    static bool GetSkillConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, SkillConfig& out);
    static bool GetElementConfig(app::EElement id, platform::ecs::Entity cache, const Lookup& lookup,
                                 ElementConfig& out);
};

}  // namespace battle
