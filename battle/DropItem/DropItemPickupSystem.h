// Idle drop items: an item starts its flight to the hero once he is within reach (1.2 units, or his
// buffed pickup radius for magnetisable items) or at once when its row flies by itself; an item
// whose lifetime has run out while the hero stayed away is destroyed, and a map item's arrow entry
// goes with it. One parallel job over the idle items. Stands still while the battle is paused.
#pragma once

#include <vector>

#include "battle/Cache/CacheProperties.h"
#include "battle/DropItem/DropItemIdleTag.h"
#include "battle/Player/PlayerProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class DropItemPickupSystem : public platform::ecs::SystemBase {
public:
    static constexpr float PlainReach = 1.2f;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const DropItemIdleTag, const platform::ecs::EntityTransform> Items_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<PlayerProperties> Players_;
    platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> WorldMatrices_;
    RuleLookups Rules_;
    // Per item in query order: the position of an expired map item, for the main thread after the
    // job. Reused across frames.
    struct Expired {
        bool MapItem = false;
        int32_t Id = 0;
        platform::engine::float3 Pos;
    };
    std::vector<Expired> Expired_;
};

}  // namespace battle
