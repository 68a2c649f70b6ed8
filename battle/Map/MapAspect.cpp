/*
 * Fills the tiled map around a given chunk index, making each chunk at most once.
 * GenerateRangeChunk walks the block around a centre, skips the indices CheckGenerated knows, and
 * has GetSide choose which candidate list GenerateChunk draws from. The drawn candidate holds only
 * ids and a weight, so GetMapResource looks up the baked row, from which the entity is made
 * through the command buffer. The list of made chunks and the generator live on the map entity, so
 * both carry over from one update to the next.
 */
#include "battle/Map/MapAspect.h"

#include <cmath>

#include "app/Debug/Dbg.h"
#include "app/Utility/ColorHelper.h"
#include "battle/Common/AspectBind.h"
#include "battle/Common/MaterialBlendColor.h"
#include "battle/Common/MaterialBlendOpacity.h"
#include "battle/Common/MaterialOffset.h"
#include "battle/Common/MaterialTiling.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Map/MapChunkTag.h"
#include "battle/rules/FactoryHelper.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"

namespace battle {

using platform::engine::float2;
using platform::engine::float3;

namespace {

using aspect::Bind;

// The candidate of a weighted draw r: the first whose stretch (c, c + Prob] holds it; null when none
// does (a draw of 0, or weights of 0).
template <class T>
const MapRandomData* Pick(const platform::ecs::DynamicBuffer<T>& list, float r) {
    float sum = 0;
    for (const T& c : list) {
        // Weights 1 and 3 give the stretches (0, 1] and (1, 4]: a draw of 1 takes the first
        // candidate, 1.5 the second. A weight of 0 gives an empty stretch, so that candidate is
        // never taken.
        if (sum < r && r <= sum + c.Value.Prob) return &c.Value;
        sum += c.Value.Prob;
    }
    return nullptr;
}

template <class T>
float TotalWeight(const platform::ecs::DynamicBuffer<T>& list) {
    float total = 0;
    // Adds the weights in the same order as Pick, so rounding falls alike in both and the last
    // stretch ends at this total.
    for (const T& c : list) total += c.Value.Prob;
    return total;
}

// The weighted draw over one side's list; false when the side has no candidate at all.
template <class T>
bool Draw(const platform::ecs::DynamicBuffer<T>& list, app::RandomSeed& random, const MapRandomData*& pick) {
    pick = nullptr;
    // An empty list returns before the generator is used, so it does not advance the random
    // sequence.
    if (list.IsEmpty()) return false;
    pick = Pick(list, TotalWeight(list) * random.NextFloat());
    return true;
}

bool SameIndex(float2 a, float2 b) { return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f; }

// A centre whose block indices all exist as distinct floats.
bool IsUsableCentre(float c) {
    return std::isfinite(c) && std::fabs(c) + static_cast<float>(MapAspect::BlockReach) <= MapAspect::LargestExactIndex;
}

}  // namespace

// MapProperties, the generator and the map item list are added by MapInitialSystem, so there is no
// view of the map until that system's commands have been applied. The view borrows pointers into
// the world's data; MapGenerateSystem takes a new one in each update.
std::optional<MapAspect> MapAspect::TryGet(platform::ecs::World& world, platform::ecs::Entity entity) {
    MapAspect a;
    a.Entity = entity;
    const bool all = Bind(world, entity, a.MapResourceBuffer) && Bind(world, entity, a.GeneratedChunks) &&
                     Bind(world, entity, a.Properties) && Bind(world, entity, a.GenerateData) &&
                     Bind(world, entity, a.Random) && Bind(world, entity, a.CenterList) &&
                     Bind(world, entity, a.UpList) && Bind(world, entity, a.DownList) &&
                     Bind(world, entity, a.LeftList) && Bind(world, entity, a.RightList) &&
                     Bind(world, entity, a.DropItemList);
    if (!all) return std::nullopt;
    return a;
}

bool MapAspect::HasValidChunkSize() const { return std::isfinite(ChunkSize()) && ChunkSize() > 0; }

float2 MapAspect::GetChunkIndex(float3 position) const { return GetChunkIndex(position, ChunkSize()); }

float2 MapAspect::GetChunkIndex(float3 position, float chunkSize) {
    // Adding half a chunk makes each index cover the area centred on index * size, which is where
    // GenerateChunk places the chunk. With size 10, index 0 covers -5 up to but not including 5: x
    // = 4 gives floor(0.9) = 0, x = 5 gives floor(1) = 1 and x = -6 gives floor(-0.1) = -1.
    const float half = chunkSize * 0.5f;
    return float2(std::floor((position.x + half) / chunkSize), std::floor((position.y + half) / chunkSize));
}

bool MapAspect::CheckGenerated(float2 index) const {
    for (const MapGeneratedChunk& c : GeneratedChunks)
        if (SameIndex(c.Value, index)) return true;
    return false;
}

bool MapAspect::GetMapResource(int32_t missionId, int32_t id, MapResource& out) const {
    for (const MapResource& row : MapResourceBuffer)
        if (row.Id == id && row.MissionId == missionId) {
            out = row;
            return true;
        }
    app::Dbg::LogError("get map resource error, id:{0}", id);
    out = MapResource{};
    return false;
}

// The border is a band one chunk wide just outside the limit. With a height limit of 3, half is
// 1.5, so y = -2 is Down, y = 2 is Up, and both -1 to 1 and rows further out, such as y = 3, are
// Center. A limit below 1 means no border on that axis. Width is tested last and overwrites the
// height result, so with both limits at 3 the corner (-2, 2) is Left.
app::EMapChunkSide MapAspect::GetSide(float2 index, int32_t widthLimit, int32_t heightLimit) {
    app::EMapChunkSide side = app::EMapChunkSide::Center;
    if (heightLimit >= 1) {
        const float half = static_cast<float>(heightLimit) * 0.5f;
        if (-half - 1 < index.y && index.y <= -half)
            side = app::EMapChunkSide::Down;
        else if (half < index.y && index.y < half + 1)
            side = app::EMapChunkSide::Up;
    }
    if (widthLimit >= 1) {
        const float half = static_cast<float>(widthLimit) * 0.5f;
        if (-half - 1 < index.x && index.x <= -half)
            side = app::EMapChunkSide::Left;
        else if (half < index.x && index.x < half + 1)
            side = app::EMapChunkSide::Right;
    }
    return side;
}

bool MapAspect::GenerateChunk(const GlobalAspect& global, float2 index, app::EMapChunkSide side,
                              platform::ecs::CommandBuffer& cmd) {
    const MapRandomData* pick = nullptr;
    bool any = false;
    switch (side) {
        case app::EMapChunkSide::Up: any = Draw(UpList, *Random, pick); break;
        case app::EMapChunkSide::Down: any = Draw(DownList, *Random, pick); break;
        case app::EMapChunkSide::Left: any = Draw(LeftList, *Random, pick); break;
        case app::EMapChunkSide::Right: any = Draw(RightList, *Random, pick); break;
        default: any = Draw(CenterList, *Random, pick); break;
    }
    if (!any) {
        app::Dbg::LogError("地图未配置对应位置的图块, Side:{0}", app::EnumName(side));
        return false;
    }
    // The side has candidates but the draw fell in no stretch, as happens when their weights are
    // all 0.
    if (pick == nullptr) {
        app::Dbg::LogError("随机地图快错误, 一个都随机不出来?");
        return false;
    }
    MapResource res;
    if (!GetMapResource(pick->MissionId, pick->Id, res)) {
        app::Dbg::LogError("no map res, id:{0} missionId:{1}", pick->Id, pick->MissionId);
        return false;
    }
    const platform::ecs::Entity chunk = FactoryHelper::CreateMapEntity(global, res, cmd);
    // Right-hand chunks are drawn mirrored: with the usual u * tiling + offset, tiling -1 and
    // offset 1 turn u into 1 - u, so 0 and 1 change places.
    const bool mirrored = side == app::EMapChunkSide::Right;
    cmd.AddComponent(chunk, MapChunkTag{});
    cmd.AddComponent(chunk, MaterialTiling{mirrored ? float2(-1, 1) : float2(1, 1)});
    cmd.AddComponent(chunk, MaterialOffset{mirrored ? float2(1, 0) : float2(0, 0)});
    cmd.AddComponent(chunk, MaterialBlendColor{app::ColorHelper::Default()});
    cmd.AddComponent(chunk, MaterialBlendOpacity{0});
    const float size = ChunkSize();
    cmd.AddComponent(chunk, platform::ecs::EntityTransform{float3(index.x * size, index.y * size, 1),
                                                           platform::engine::quaternion::identity(), size});
    // The index goes straight into the list and not through the command buffer, so a second,
    // overlapping block made in the same update already finds it and does not make the chunk
    // twice.
    GeneratedChunks.Add(MapGeneratedChunk{index});
    return true;
}

void MapAspect::GenerateRangeChunk(const GlobalAspect& global, float2 centre, std::string_view what,
                                   platform::ecs::CommandBuffer& cmd) {
    // A NaN index never matches in CheckGenerated, so without this check a NaN centre would try
    // all 49 chunks again on every call.
    if (!IsUsableCentre(centre.x) || !IsUsableCentre(centre.y)) {
        app::Dbg::LogError("map block centre out of range, {0}: chunk ({1}, {2})", what, centre.x, centre.y);
        return;
    }
    for (int32_t di = -BlockReach; di <= BlockReach; ++di)
        for (int32_t dj = -BlockReach; dj <= BlockReach; ++dj) {
            const float2 index(centre.x + static_cast<float>(di), centre.y + static_cast<float>(dj));
            if (CheckGenerated(index)) continue;
            // The result is not needed: a chunk that could not be made is not listed, so the next
            // block covering this index tries it again.
            GenerateChunk(global, index, GetSide(index, WidthLimit(), HeightLimit()), cmd);
        }
}

}  // namespace battle
