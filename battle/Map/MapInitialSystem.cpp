/*
 * Sets up the baked map entity for the mission being fought, once. It adds the generator, copies
 * the map items from the fight input and sorts the mission's baked rows into the five side lists,
 * then adds MapProperties. That component both marks the set-up as done and lets MapGenerateSystem
 * start.
 */
#include "battle/Map/MapInitialSystem.h"

#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Game/FightData.h"
#include "app/Game/MissionDeploy.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapDropItemList.h"
#include "battle/Map/MapProperties.h"
#include "battle/Map/MapResource.h"
#include "battle/Map/MapSideLists.h"
#include "platform/ecs/World.h"
#include "platform/engine/NumericCast.h"

namespace battle {

void MapInitialSystem::OnCreate() {
    RequireForUpdate<MapGenerateData>();
    RequireForUpdate<GlobalInitialized>();
}

uint32_t MapInitialSystem::GetSeedIndex(float deltaTime) {
    // The frame time in milliseconds becomes the seed index: 0.25 s gives 250, and equal frame
    // times give equal indices. A plain cast of a float outside the range of uint32_t would be
    // undefined, hence the saturating one.
    return platform::engine::SaturatingCast<uint32_t>(deltaTime * 1000.0f);
}

void MapInitialSystem::OnUpdate() {
    auto& world = GetWorld();
    const platform::ecs::Entity map = world.GetSingletonEntity<MapGenerateData>();
    if (world.HasComponent<MapProperties>(map)) return;
    const auto mission = app::MissionDeploy::GetDeploy(app::FightData::MissionId);
    // Nothing has been recorded yet, so the set-up is simply tried again in the next update.
    if (!mission) return;  // the global set-up reports the missing row

    auto& cmd = Commands();
    cmd.AddComponent(map, app::RandomSeed::FromIndex(GetSeedIndex(DeltaTime())));

    // Recorded before the appends that need it, and also when there are no items, because
    // MapAspect::TryGet gives no view without this buffer.
    cmd.AddBuffer<MapDropItemList>(map);
    for (const app::MissionItemInfo& item : app::FightData::MapItems)
        cmd.AppendToBuffer(map, MapDropItemList{{item.DropItemId, {item.X, item.Y, 0}, item.Slot}});

    for (const MapResource& row : world.GetBuffer<MapResource>(map)) {
        const MapRandomData data{row.MissionId, row.Id, row.Prob};
        if (row.MissionId != app::FightData::MissionId) continue;
        switch (row.Side) {
            case app::EMapChunkSide::Center: cmd.AppendToBuffer(map, MapCenterList{data}); break;
            case app::EMapChunkSide::Up: cmd.AppendToBuffer(map, MapUpList{data}); break;
            case app::EMapChunkSide::Down: cmd.AppendToBuffer(map, MapDownList{data}); break;
            case app::EMapChunkSide::Left: cmd.AppendToBuffer(map, MapLeftList{data}); break;
            case app::EMapChunkSide::Right: cmd.AppendToBuffer(map, MapRightList{data}); break;
            // A row with an unknown side stays in the baked buffer but joins no list, so it is
            // never drawn.
            default: app::Dbg::LogError("Error mapSide enum:{0}", static_cast<int32_t>(row.Side)); break;
        }
    }

    const float size = mission->MapChunkSize;
    // The hero still needs the map set up; only its chunks are given up.
    if (!(std::isfinite(size) && size > 0))
        app::Dbg::LogError("mission {0}: map chunk size {1} is not above 0, the map gets no chunks", mission->id,
                           size);
    cmd.AddComponent(map, MapProperties{size, mission->MapWidthLimit, mission->MapHeightLimit});
}

}  // namespace battle
