/*
 * Bakes the map tables of all missions into one map entity, before it is known which mission will
 * be fought. Each row that has a path and a template becomes a MapResource holding the template's
 * entity, its side and its weight. The side lists and generation state are only created here;
 * MapInitialSystem later copies the current mission's rows into the lists, and MapGenerateSystem
 * makes chunks from them.
 */
#include "battle/Map/MapAuthoringBaker.h"

#include <string>
#include <unordered_map>

#include "app/Debug/Dbg.h"
#include "app/Game/MissionDeploy.h"
#include "battle/Global/BattleSceneLoader.h"
#include "battle/Map/MapFirstGenerateTag.h"
#include "battle/Map/MapGenerateData.h"
#include "battle/Map/MapGeneratedChunk.h"
#include "battle/Map/MapResource.h"
#include "battle/Map/MapSideLists.h"
#include "platform/ecs/World.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateRegistry.h"

namespace battle {

platform::ecs::Entity MapAuthoringBaker::Bake(platform::ecs::World& world,
                                              platform::engine::TemplateRegistry& templates,
                                              std::vector<platform::ecs::Entity>& made) {
    const platform::ecs::Entity map = world.CreateEntity();
    world.AddBuffer<MapResource>(map);
    // A template several missions list is baked once; each mission gets its own row.
    std::unordered_map<const platform::engine::SceneObject*, platform::ecs::Entity> baked;
    for (const auto& mission : app::MissionDeploy::GetDeployList()) {
        // A mission without a map table has no rows to bake (and no table to look for).
        if (!mission || mission->MapResourceTab.empty()) continue;
        for (const auto& row : mission->GetMapResourceTableList()) {
            if (row->Path.empty()) continue;
            platform::engine::SceneObject* object = BattleSceneLoader::FindTemplate(templates, row->Path);
            if (object == nullptr) {
                app::Dbg::LogError("bake map error, gameObj is null:" + row->Path);
                continue;
            }
            // The name is set on the shared template object, so a template listed more than once
            // keeps the name of its last row.
            object->SetName("Mission_" + std::to_string(mission->id) + "_Map_" + std::to_string(row->id));
            MapResource res;
            res.Id = row->id;
            res.MissionId = mission->id;
            res.Side = row->Side;
            // try_emplace inserts a null entity for a template not met before, which is filled in
            // at once; a later row with the same template reuses the stored entity.
            auto [it, isNew] = baked.try_emplace(object);
            if (isNew)
                it->second = BattleSceneLoader::MakeTemplateEntity(
                    world, made, BattleSceneLoader::TemplatePathOf(templates, row->Path));
            res.Prefab = it->second;
            res.Prob = row->Prob;
            // The buffer is looked up again for each row, so no handle to it is held while
            // MakeTemplateEntity changes the world.
            world.GetBuffer<MapResource>(map).Add(res);
        }
    }
    // MapInitialSystem waits for this component and finds the map entity by it.
    world.AddComponent(map, MapGenerateData{});
    world.AddComponent(map, MapFirstGenerateTag{});
    world.AddBuffer<MapGeneratedChunk>(map);
    world.AddBuffer<MapCenterList>(map);
    world.AddBuffer<MapUpList>(map);
    world.AddBuffer<MapDownList>(map);
    world.AddBuffer<MapLeftList>(map);
    world.AddBuffer<MapRightList>(map);
    return map;
}

}  // namespace battle
