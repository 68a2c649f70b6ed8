// Config rows by id for job code: the same scan as CacheAspect, through a read-only lookup of the
// cache entity's CacheProperties captured when the job was scheduled. A miss logs an error naming
// the lookup and the id, and gives false and an all-zero row. Safe from any thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/Debug/Dbg.h"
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

// Config rows by id for a loop over many entities: the row in the cache itself, found by a binary
// search instead of a scan and a copy. It keeps the cache's (immutable) table alive and is rebuilt
// when the cache holds another one; a miss logs as the CacheHelper getter of the table does.
template <class Root, class Row, CacheBlob<Root> CacheProperties::*Table, std::vector<Row> Root::*Rows>
class ConfigRowIndex {
public:
    explicit ConfigRowIndex(const char* getter) : Getter_(getter) {}
    // Main thread, before the jobs that call Find.
    void Refresh(platform::ecs::Entity cache, const CacheHelper::Lookup& lookup) {
        const CacheProperties* p = lookup.TryGet(cache);
        const CacheBlob<Root> table = p ? p->*Table : nullptr;
        // Held weakly: the scene owns the tables and frees them when it unloads. An expired table
        // reads as null here, so a new one at the old address is indexed afresh.
        if (table == Table_.lock()) return;
        Table_ = table;
        ById_.clear();
        if (!table) return;
        for (const Row& row : (*table).*Rows) ById_.push_back({row.Id, &row});
        // Ties go by place in the table, so the first row of an id stays first and is the one kept, as
        // the scan finds it. Not a stable sort: that takes a buffer from the heap on every rebuild, and
        // the index is rebuilt every frame.
        const auto byIdThenPlace = [](const Entry& a, const Entry& b) {
            return a.first != b.first ? a.first < b.first : std::less<const Row*>()(a.second, b.second);
        };
        std::sort(ById_.begin(), ById_.end(), byIdThenPlace);
        ById_.erase(std::unique(ById_.begin(), ById_.end(),
                                [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                    ById_.end());
    }
    // The first row of the id, as the scan finds it; null on a miss. Safe from any thread.
    const Row* Find(int32_t id) const {
        const auto it = std::lower_bound(ById_.begin(), ById_.end(), id,
                                         [](const Entry& entry, int32_t value) { return entry.first < value; });
        if (it != ById_.end() && it->first == id) return it->second;
        app::Dbg::LogError("{0} error, id:{1}", Getter_, id);
        return nullptr;
    }

private:
    using Entry = std::pair<int32_t, const Row*>;
    const char* Getter_;
    std::weak_ptr<const Root> Table_;
    std::vector<Entry> ById_;
};

struct BulletConfigIndex
    : ConfigRowIndex<CacheBulletConfig, BulletConfig, &CacheProperties::BulletConfig, &CacheBulletConfig::BulletConfig> {
    BulletConfigIndex() : ConfigRowIndex("GetBulletConfig") {}
};
struct MonsterConfigIndex : ConfigRowIndex<CacheMonsterConfig, MonsterConfig, &CacheProperties::MonsterConfig,
                                           &CacheMonsterConfig::MonsterConfig> {
    MonsterConfigIndex() : ConfigRowIndex("GetMonsterConfig") {}
};

}  // namespace battle
