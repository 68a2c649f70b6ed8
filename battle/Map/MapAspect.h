// The typed view of the map entity: its baked templates, the chunks made so far, the current
// mission's candidates per side, its map items and its own generator.
#pragma once

#include <optional>
#include <string>

#include "app/Game/EMapChunkSide.h"
#include "app/Utility/RandomSeed.h"
#include "battle/Map/MapDropItemList.h"
#include "battle/Map/MapGenerateData.h"
#include "battle/Map/MapGeneratedChunk.h"
#include "battle/Map/MapProperties.h"
#include "battle/Map/MapResource.h"
#include "battle/Map/MapSideLists.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/DynamicBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace platform::ecs {
class World;
}

namespace battle {

struct GlobalAspect;

struct MapAspect {
    // Blocks reach this far from their centre on each axis.
    static constexpr int32_t BlockReach = 3;
    // Beyond this a float no longer holds every whole number, so neighbouring indices merge.
    static constexpr float LargestExactIndex = 16777216.0f;

    platform::ecs::Entity Entity;
    platform::ecs::DynamicBuffer<MapResource> MapResourceBuffer;
    platform::ecs::DynamicBuffer<MapGeneratedChunk> GeneratedChunks;
    const battle::MapProperties* Properties = nullptr;
    battle::MapGenerateData* GenerateData = nullptr;
    app::RandomSeed* Random = nullptr;
    platform::ecs::DynamicBuffer<MapCenterList> CenterList;
    platform::ecs::DynamicBuffer<MapUpList> UpList;
    platform::ecs::DynamicBuffer<MapDownList> DownList;
    platform::ecs::DynamicBuffer<MapLeftList> LeftList;
    platform::ecs::DynamicBuffer<MapRightList> RightList;
    platform::ecs::DynamicBuffer<battle::MapDropItemList> DropItemList;

    // The view of a set-up map entity (every part above present); nothing otherwise.
    static std::optional<MapAspect> TryGet(platform::ecs::World& world, platform::ecs::Entity entity);

    float ChunkSize() const { return Properties->ChunkSize; }
    int32_t WidthLimit() const { return Properties->WidthLimit; }
    int32_t HeightLimit() const { return Properties->HeightLimit; }
    platform::engine::float2 CurChunkIndex() const { return GenerateData->CurChunkIndex; }
    void SetCurChunkIndex(platform::engine::float2 index) { GenerateData->CurChunkIndex = index; }
    // A finite chunk size above 0; any other makes no chunk at all.
    bool HasValidChunkSize() const;

    // floor((p + size / 2) / size) per axis; z is ignored.
    platform::engine::float2 GetChunkIndex(platform::engine::float3 position) const;
    static platform::engine::float2 GetChunkIndex(platform::engine::float3 position, float chunkSize);
    // Within 0.1 on both axes of a chunk made so far.
    bool CheckGenerated(platform::engine::float2 index) const;
    // The first row of that mission and id; a miss is logged and zeroes `out`.
    bool GetMapResource(int32_t missionId, int32_t id, MapResource& out) const;
    static app::EMapChunkSide GetSide(platform::engine::float2 index, int32_t widthLimit, int32_t heightLimit);

    // One chunk at the index, picked by weight among the side's candidates; false when none is made.
    bool GenerateChunk(const GlobalAspect& global, platform::engine::float2 index, app::EMapChunkSide side,
                       platform::ecs::CommandBuffer& cmd);
    // The missing chunks of the 7 x 7 block around the centre. A centre whose neighbours a float
    // cannot tell apart (not finite, or too far out) is logged with `what` and makes nothing.
    void GenerateRangeChunk(const GlobalAspect& global, platform::engine::float2 centre, std::string_view what,
                            platform::ecs::CommandBuffer& cmd);
};

}  // namespace battle
