// The config cache as systems read it in their own update on the main thread: rows by id, copied
// out whole; a miss gives false and an all-zero row, silently.
#pragma once

#include <cstdint>
#include <optional>

#include "app/Game/EElement.h"
#include "battle/Cache/CacheProperties.h"
#include "battle/Cache/HitEffectConfig.h"
#include "platform/ecs/Entity.h"

namespace platform::ecs {
class World;
}

namespace battle {

class CacheAspect {
public:
    CacheAspect(const battle::CacheProperties& properties, const HitEffectConfig& hitConfig)
        : CacheProperties(&properties), HitConfig(&hitConfig) {}

    // The aspect of an entity carrying both components; false otherwise.
    static std::optional<CacheAspect> TryGet(platform::ecs::World& world, platform::ecs::Entity entity);

    bool GetMonsterConfig(int32_t id, MonsterConfig& out) const;
    bool GetPlayerConfig(int32_t id, PlayerConfig& out) const;
    bool GetBulletConfig(int32_t id, BulletConfig& out) const;
    bool GetBulletBehaviour(int32_t id, BulletBehaviourConfig& out) const;
    bool GetDropItemConfig(int32_t id, DropItemConfig& out) const;
    bool GetBuffConfig(int32_t id, BuffConfig& out) const;
    bool GetSkillConfig(int32_t id, SkillConfig& out) const;
    bool GetElementConfig(app::EElement id, ElementConfig& out) const;

    const battle::CacheProperties* CacheProperties;
    const HitEffectConfig* HitConfig;
};

}  // namespace battle
