// Makes the map entity when the battle scene is baked: one MapResource row per chunk template of
// every mission's map table, the generation state and the empty side lists.
#pragma once

#include <vector>

#include "platform/ecs/Entity.h"

namespace platform::ecs {
class World;
}
namespace platform::engine {
class TemplateRegistry;
}

namespace battle {

class MapAuthoringBaker {
public:
    // The template entities it makes are appended to `made`. Rows whose template cannot be found
    // are logged and left out.
    static platform::ecs::Entity Bake(platform::ecs::World& world, platform::engine::TemplateRegistry& templates,
                                      std::vector<platform::ecs::Entity>& made);
};

}  // namespace battle
