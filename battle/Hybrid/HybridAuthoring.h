// On a view object: the entity it shows. Destroying the object first takes the entity with it.
#pragma once

#include <memory>

#include "platform/ecs/Entity.h"
#include "platform/engine/Component.h"

namespace platform::ecs {
class World;
}

namespace battle {

// Outlives neither side: the binding system clears it when its world goes, so a view destroyed
// after the battle never reaches into a dead world.
struct HybridWorldLink {
    platform::ecs::World* World = nullptr;
};

class HybridAuthoring : public platform::engine::Component {
public:
    void AssignEntity(platform::ecs::Entity entity, std::shared_ptr<const HybridWorldLink> world) {
        _entity = entity;
        _world = std::move(world);
    }
    platform::ecs::Entity _entity;
    std::shared_ptr<const HybridWorldLink> _world;

protected:
    void OnDestroy() override;
};

}  // namespace battle
