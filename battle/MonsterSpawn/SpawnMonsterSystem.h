#pragma once

#include "app/Game/ESpawnShape.h"
#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/MonsterConfig.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/MonsterSpawn/SpawnMonsterProperties.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

// Turns due spawn records into monsters around the hero, within the mission's caps.
class SpawnMonsterSystem : public platform::ecs::SystemBase {
public:
    // Above this many monsters nothing more is spawned, whatever the mission allows.
    static constexpr int32_t MaxMonsters = 1000;
    // The most monsters one record makes at once (a group, a wave): a whole wave may pass the cap
    // above, but a count of millions would stall the frame making them.
    static constexpr int64_t MaxBurst = 10 * MaxMonsters;
    // `count` bounded by MaxBurst; the first bound of a record is logged with the record's row.
    static int64_t AtOnce(SpawnMonsterProperties& record, int64_t count);

    static platform::engine::float3 GetBornPos(GlobalAspect& global, const MonsterConfig& row, bool isBoss,
                                               app::ESpawnShape shape, platform::engine::float3 heroPos,
                                               platform::engine::float3 forceBornPos, float width, float height,
                                               float randomRange);
    // Place `index` of a packed group: the centre, then rings of 6, 12, ... places `spacing` apart,
    // each ring from +y clockwise.
    static platform::engine::float3 GetRingPosition(platform::engine::float3 centre, float spacing, int32_t index);
    static void SpawnLinearMonster(SpawnMonsterProperties& record, GlobalAspect& global, const CacheAspect& cache,
                                   platform::engine::float3 heroPos, platform::ecs::CommandBuffer& cmd);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    bool Gate(const GlobalAspect& global);
    void RandomPoint(SpawnMonsterProperties& record, GlobalAspect& global,
                     const CacheAspect& cache, platform::engine::float3 heroPos, float dt);
    void Linear(SpawnMonsterProperties& record, GlobalAspect& global, const CacheAspect& cache,
                platform::engine::float3 heroPos, float dt);
    void RandomPointGroup(platform::ecs::Entity e, SpawnMonsterProperties& record, GlobalAspect& global,
                          const CacheAspect& cache, platform::engine::float3 heroPos);
    void Formation(platform::ecs::Entity e, SpawnMonsterProperties& record, GlobalAspect& global,
                   const CacheAspect& cache, platform::engine::float3 heroPos);
    void LinearGroup(platform::ecs::Entity e, SpawnMonsterProperties& record, GlobalAspect& global,
                     const CacheAspect& cache, platform::engine::float3 heroPos, float dt);

    platform::ecs::EntityQuery<const MonsterProperties> Monsters_;
    platform::ecs::EntityQuery<SpawnMonsterProperties> Records_;
};

}  // namespace battle
