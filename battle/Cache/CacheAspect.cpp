/*
 * Gives keyed access to the config rows held on one entity. TryGet binds an aspect to the entity's
 * two components, and each getter passes its row array, the id and the output row to the shared
 * ScanConfigRows. The aspect keeps plain pointers to the components, not copies, so it must not be
 * used after they are gone.
 */
#include "battle/Cache/CacheAspect.h"

#include "battle/Cache/ConfigRowScan.h"
#include "platform/ecs/World.h"

namespace battle {

std::optional<CacheAspect> CacheAspect::TryGet(platform::ecs::World& world, platform::ecs::Entity entity) {
    const auto* properties = world.TryGetComponent<battle::CacheProperties>(entity);
    const auto* hit = world.TryGetComponent<HitEffectConfig>(entity);
    // The constructor takes references, so both pointers are tested before either is dereferenced.
    if (properties == nullptr || hit == nullptr) return std::nullopt;
    return CacheAspect(*properties, *hit);
}

// The member pointer tells the shared scan which vector inside the blob root to walk, so the
// getters differ only in their types.
bool CacheAspect::GetMonsterConfig(int32_t id, MonsterConfig& out) const {
    return ScanConfigRows(CacheProperties->MonsterConfig, &CacheMonsterConfig::MonsterConfig, id, out);
}
bool CacheAspect::GetPlayerConfig(int32_t id, PlayerConfig& out) const {
    return ScanConfigRows(CacheProperties->PlayerConfig, &CachePlayerConfig::PlayerConfig, id, out);
}
bool CacheAspect::GetBulletConfig(int32_t id, BulletConfig& out) const {
    return ScanConfigRows(CacheProperties->BulletConfig, &CacheBulletConfig::BulletConfig, id, out);
}
bool CacheAspect::GetBulletBehaviour(int32_t id, BulletBehaviourConfig& out) const {
    return ScanConfigRows(CacheProperties->BulletBehaviourConfig, &CacheBulletBehaviourConfig::BulletBehaviourConfig, id, out);
}
bool CacheAspect::GetDropItemConfig(int32_t id, DropItemConfig& out) const {
    return ScanConfigRows(CacheProperties->DropItemConfig, &CacheDropItemConfig::DropItemConfig, id, out);
}
bool CacheAspect::GetBuffConfig(int32_t id, BuffConfig& out) const {
    return ScanConfigRows(CacheProperties->BuffConfig, &CacheBuffConfig::BuffConfig, id, out);
}
bool CacheAspect::GetSkillConfig(int32_t id, SkillConfig& out) const {
    return ScanConfigRows(CacheProperties->SkillConfig, &CacheSkillConfig::SkillConfig, id, out);
}
// Keyed by the element enum, where the other getters take an int32_t.
bool CacheAspect::GetElementConfig(app::EElement id, ElementConfig& out) const {
    return ScanConfigRows(CacheProperties->ElementConfig, &CacheElementConfig::ElementConfig, id, out);
}

}  // namespace battle
