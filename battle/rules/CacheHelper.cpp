/*
 * Looks up one config row by id in the tables held by a cache entity's CacheProperties. A getter
 * passes two member pointers to Find, one choosing the table blob and one the row array inside it,
 * and Find hands them to the shared row scan. The result is copied into the caller's out
 * parameter, and the bool tells a hit from a miss. No state is kept between calls, so each call
 * pays for a component lookup and a scan.
 */
#include "battle/rules/CacheHelper.h"

#include <string>

#include "app/Debug/Dbg.h"
#include "battle/Cache/ConfigRowScan.h"

namespace battle {

namespace {

// May give null when the lookup has nothing for the entity; Find turns that into an ordinary miss,
// so the getters need no test of their own.
const CacheProperties* PropertiesOf(platform::ecs::Entity cache, const CacheHelper::Lookup& lookup) {
    return lookup.TryGet(cache);
}

// Root, Row and Id are deduced from the arguments, so a getter whose member pointers and out row
// disagree fails to compile. Id is int32_t for most tables and app::EElement for the element
// table.
template <class Root, class Row, class Id>
bool Find(const CacheProperties* p, CacheBlob<Root> CacheProperties::*blob, std::vector<Row> Root::*array, Id id,
          Row& out) {
    if (p == nullptr) {
        // Clears whatever the caller's row held before, so a reused variable can't carry the
        // previous lookup's values past a miss.
        out = Row{};
        return false;
    }
    return ScanConfigRows(p->*blob, array, id, out);
}

}  // namespace

bool CacheHelper::GetMonsterConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup,
                                   MonsterConfig& out) {
    // A cache entity without properties and an id without a row both end in the same log line, so
    // the message alone does not tell which of the two happened.
    if (Find(PropertiesOf(cache, lookup), &CacheProperties::MonsterConfig, &CacheMonsterConfig::MonsterConfig, id,
             out))
        return true;
    app::Dbg::LogError("GetMonsterConfig error, id:{0}", id);
    return false;
}

bool CacheHelper::GetPlayerConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, PlayerConfig& out) {
    if (Find(PropertiesOf(cache, lookup), &CacheProperties::PlayerConfig, &CachePlayerConfig::PlayerConfig, id, out))
        return true;
    app::Dbg::LogError("GetPlayerConfig error, id:{0}", id);
    return false;
}

bool CacheHelper::GetBulletConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, BulletConfig& out) {
    if (Find(PropertiesOf(cache, lookup), &CacheProperties::BulletConfig, &CacheBulletConfig::BulletConfig, id, out))
        return true;
    app::Dbg::LogError("GetBulletConfig error, id:{0}", id);
    return false;
}

bool CacheHelper::GetBulletBehaviourConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup,
                                           BulletBehaviourConfig& out) {
    if (Find(PropertiesOf(cache, lookup), &CacheProperties::BulletBehaviourConfig,
             &CacheBulletBehaviourConfig::BulletBehaviourConfig, id, out))
        return true;
    app::Dbg::LogError("GetBulletBehaviourConfig error, id:{0}", id);
    return false;
}

bool CacheHelper::GetDropItemConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup,
                                    DropItemConfig& out) {
    if (Find(PropertiesOf(cache, lookup), &CacheProperties::DropItemConfig, &CacheDropItemConfig::DropItemConfig, id,
             out))
        return true;
    app::Dbg::LogError("GetDropItemConfig error, id:{0}", id);
    return false;
}

bool CacheHelper::GetBuffConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, BuffConfig& out) {
    if (Find(PropertiesOf(cache, lookup), &CacheProperties::BuffConfig, &CacheBuffConfig::BuffConfig, id, out))
        return true;
    app::Dbg::LogError("get buffConfig error, id:{0}", id);
    return false;
}

bool CacheHelper::GetSkillConfig(int32_t id, platform::ecs::Entity cache, const Lookup& lookup, SkillConfig& out) {
    if (Find(PropertiesOf(cache, lookup), &CacheProperties::SkillConfig, &CacheSkillConfig::SkillConfig, id, out))
        return true;
    app::Dbg::LogError("GetSkillConfig error, id:{0}", id);
    return false;
}

bool CacheHelper::GetElementConfig(app::EElement id, platform::ecs::Entity cache, const Lookup& lookup,
                                   ElementConfig& out) {
    if (Find(PropertiesOf(cache, lookup), &CacheProperties::ElementConfig, &CacheElementConfig::ElementConfig, id,
             out))
        return true;
    // The member's name, or its number when the value has none.
    const std::string_view name = EnumName(id);
    if (name.empty())
        app::Dbg::LogError("GetElementConfig error, id:{0}", static_cast<int32_t>(id));
    else
        app::Dbg::LogError("GetElementConfig error, id:{0}", name);
    return false;
}

}  // namespace battle
