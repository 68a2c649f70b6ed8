// The config cache on the cache entity: one immutable row array per table the battle reads, the
// shared colliders and the hit-flash settings. Built once per battle scene; read by systems and by
// jobs on worker threads without locks. The cache entity owns all of it: the arrays and colliders
// go when the entity goes with its scene.
#pragma once

#include <memory>
#include <vector>

#include "battle/Cache/BuffConfig.h"
#include "battle/Cache/BulletBehaviourConfig.h"
#include "battle/Cache/BulletConfig.h"
#include "battle/Cache/DropItemConfig.h"
#include "battle/Cache/ElementConfig.h"
#include "battle/Cache/MonsterConfig.h"
#include "battle/Cache/PlayerConfig.h"
#include "battle/Cache/SkillConfig.h"
#include "platform/physics/Collider.h"

namespace battle {

// An immutable shared blob; null until built.
template <class Root>
using CacheBlob = std::shared_ptr<const Root>;

// Blob roots: one array each, one row per table row, in table order.
struct CacheMonsterConfig {
    std::vector<battle::MonsterConfig> MonsterConfig;
};
struct CachePlayerConfig {
    std::vector<battle::PlayerConfig> PlayerConfig;
};
struct CacheBulletConfig {
    std::vector<battle::BulletConfig> BulletConfig;
};
struct CacheBulletBehaviourConfig {
    std::vector<battle::BulletBehaviourConfig> BulletBehaviourConfig;
};
struct CacheDropItemConfig {
    std::vector<battle::DropItemConfig> DropItemConfig;
};
struct CacheBuffConfig {
    std::vector<battle::BuffConfig> BuffConfig;
};
struct CacheSkillConfig {
    std::vector<battle::SkillConfig> SkillConfig;
};
struct CacheElementConfig {
    std::vector<battle::ElementConfig> ElementConfig;
};

struct CacheProperties {
    CacheBlob<CacheMonsterConfig> MonsterConfig;
    CacheBlob<CachePlayerConfig> PlayerConfig;
    CacheBlob<CacheBulletConfig> BulletConfig;
    CacheBlob<CacheBulletBehaviourConfig> BulletBehaviourConfig;
    CacheBlob<CacheDropItemConfig> DropItemConfig;
    CacheBlob<CacheBuffConfig> BuffConfig;
    CacheBlob<CacheSkillConfig> SkillConfig;
    CacheBlob<CacheElementConfig> ElementConfig;
    platform::physics::ColliderRef PlayerCollider;
    platform::physics::ColliderRef Sphere_Character;
    platform::physics::ColliderRef Sphere_Monster;
    platform::physics::ColliderRef Sphere_Creature;
    platform::physics::ColliderRef Sphere_None;
    platform::physics::ColliderRef Static_Creature;
    platform::physics::ColliderRef Static_Character;
    platform::physics::ColliderRef BulletCollider;
};

}  // namespace battle
