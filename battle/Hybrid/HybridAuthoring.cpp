#include "battle/Hybrid/HybridAuthoring.h"

#include "platform/ecs/World.h"

namespace battle {

void HybridAuthoring::OnDestroy() {
    if (!_world || _world->World == nullptr) return;
    platform::ecs::World& world = *_world->World;
    // The remains of an entity destroyed first still exist; destroying them again changes nothing.
    if (world.Exists(_entity)) world.DestroyEntity(_entity);
}

}  // namespace battle
