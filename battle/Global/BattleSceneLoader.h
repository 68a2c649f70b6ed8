// Puts the battle scene's baked content into the entity world, between frames, so the next frame
// is the first battle frame: the cache entity, the global entity (common templates, the resource
// table from "Resource", the 22 empty queues, GlobalInitTag) and the map entity. Unloading takes
// all of it away again, the template entities included.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ecs/Entity.h"

namespace platform::ecs {
class World;
}
namespace platform::engine {
class Engine;
class SceneObject;
class TemplateRegistry;
}

namespace battle {

struct BattleScene {
    platform::ecs::Entity Cache;
    platform::ecs::Entity Global;
    platform::ecs::Entity Map;
    std::vector<platform::ecs::Entity> Templates;  // every template entity the load made
};

class BattleSceneLoader {
public:
    // Template paths of the four common templates, in GlobalPrefabs order.
    static constexpr std::string_view ProgressBarPath = "Common/ProgressBar.prefab";
    static constexpr std::string_view DamageNumberPath = "Common/DamageNumber.prefab";
    static constexpr std::string_view ShadowPath = "Common/Shadow.prefab";
    static constexpr std::string_view EmptyPath = "Shaders/Default/Empty.prefab";

    // Main thread, outside any frame phase. Rows whose template is missing are logged and left out.
    static BattleScene Load(platform::ecs::World& world, platform::engine::TemplateRegistry& templates);
    // The whole battle scene: the content above from the engine's templates, then the main camera
    // the battle is seen through, made when the engine has none (the scene brings no camera).
    static BattleScene Load(platform::ecs::World& world, platform::engine::Engine& engine);
    static void Unload(platform::ecs::World& world, BattleScene& scene);

    // An entity template with a movable transform, appended to `made`; its look lives in the
    // scene-object template at lookPath (none when empty), which the entity renderer draws.
    static platform::ecs::Entity MakeTemplateEntity(platform::ecs::World& world,
                                                    std::vector<platform::ecs::Entity>& made,
                                                    std::string_view lookPath = {});
    // A row names its template by content path, with or without the template extension; null
    // when the registry has neither.
    static platform::engine::SceneObject* FindTemplate(platform::engine::TemplateRegistry& templates,
                                                       const std::string& path);

    // The registered path FindTemplate found a template under (path itself or path + ".prefab").
    static std::string TemplatePathOf(platform::engine::TemplateRegistry& templates, const std::string& path);

    // True when the path's extension (from its last '.' within the last segment) is ".mat", case
    // and all.
    static bool IsMaterialPath(std::string_view resource);
};

}  // namespace battle
