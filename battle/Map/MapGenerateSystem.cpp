/*
 * Drives chunk making in three stages, kept apart by tags on the map entity. The first update with
 * a complete map makes the blocks around the origin and the map items, a later one requests the
 * items' drops, and from then on the hero's position is followed. Each tag stage returns early, so
 * at most one stage runs per update. It depends on MapInitialSystem, which adds the MapProperties
 * this system waits for.
 */
#include "battle/Map/MapGenerateSystem.h"

#include <cmath>
#include <string>

#include "battle/Global/GlobalAspect.h"
#include "battle/Global/GlobalInitialized.h"
#include "battle/Map/MapAspect.h"
#include "battle/Map/MapDropItemGenerateTag.h"
#include "battle/Map/MapFirstGenerateTag.h"
#include "battle/Map/MapProperties.h"
#include "battle/Player/LocalPlayerTag.h"
#include "platform/ecs/Transforms.h"
#include "platform/ecs/World.h"
#include "platform/engine/Float4x4.h"

namespace battle {

using platform::engine::float2;
using platform::engine::float3;

void MapGenerateSystem::OnCreate() {
    RequireForUpdate<MapProperties>();
    RequireForUpdate<GlobalInitialized>();
}

void MapGenerateSystem::OnUpdate() {
    auto& world = GetWorld();
    auto map = MapAspect::TryGet(world, world.GetSingletonEntity<MapProperties>());
    auto global = GlobalAspect::TryGet(world, world.GetSingletonEntity<GlobalInitialized>());
    if (!map || !global) return;
    auto& cmd = Commands();
    // A bad chunk size stops only the chunks. The tags still move on, so the map items are dropped
    // in any case.
    const bool chunks = map->HasValidChunkSize();

    if (world.HasComponent<MapFirstGenerateTag>(map->Entity)) {
        cmd.RemoveComponent<MapFirstGenerateTag>(map->Entity);
        if (chunks) map->GenerateRangeChunk(*global, float2(0, 0), "origin", cmd);
        if (!map->DropItemList.IsEmpty()) {
            if (chunks)
                for (int32_t i = 0; i < map->DropItemList.Length(); ++i)
                    map->GenerateRangeChunk(*global, map->GetChunkIndex(map->DropItemList[i].Value.Pos),
                                            "map item " + std::to_string(i), cmd);
            // Added even when no chunks were made; without map items the tag is left out and the
            // drop stage is skipped.
            cmd.AddComponent(map->Entity, MapDropItemGenerateTag{});
        }
        return;
    }

    if (world.HasComponent<MapDropItemGenerateTag>(map->Entity)) {
        cmd.RemoveComponent<MapDropItemGenerateTag>(map->Entity);
        for (const MapDropItemList& item : map->DropItemList) {
            DropItemCreateBuffer request;
            request.DropItemId = item.Value.DropItemId;
            request.FromCreatureType = app::ECreatureType::None;
            request.Pos = item.Value.Pos;
            request.Count = 1;
            request.AvoidObstacle = true;
            request.RandomRange = 0.2f;
            global->DropItemCreateBuffer.Add(request);
        }
        return;
    }

    const platform::ecs::Entity hero = world.GetSingletonEntity<LocalPlayerTag>();
    if (hero.IsNull() || !chunks) return;
    float3 pos;
    // The world matrix is preferred, with the entity's own transform as the fallback; a hero with
    // neither leaves the map as it is.
    if (const auto* m = world.TryGetComponent<platform::ecs::WorldMatrix>(hero))
        pos = platform::engine::TranslationOf(m->Value);
    else if (const auto* t = world.TryGetComponent<platform::ecs::EntityTransform>(hero))
        pos = t->Position;
    else
        return;
    const float2 f = map->GetChunkIndex(pos);
    const float2 cur = map->CurChunkIndex();
    if (std::fabs(f.x - cur.x) >= 0.1f || std::fabs(f.y - cur.y) >= 0.1f) {
        // Stored before the block is made, so a centre that GenerateRangeChunk refuses is logged
        // once and not in every update the hero stays there. A step from chunk (0, 0) to (1, 0)
        // moves the block from x -3..3 to -2..4, so with the old block complete only the 7 chunks
        // at x = 4 are new.
        map->SetCurChunkIndex(f);
        map->GenerateRangeChunk(*global, f, "hero", cmd);
    }
}

}  // namespace battle
