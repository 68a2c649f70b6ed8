// Flying drop items: away from the hero, slowing down, then back at growing speed (capped at 15
// units per second) until within 0.5 units, where the item becomes one pickup entry on the hero,
// plays its sound and is destroyed. The speed changes by Acceleration times the time spent in the
// phase once per update, so the path depends on the frame step. One parallel job; stands still
// while the battle is paused.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/DropItem/DropItemFlyTag.h"
#include "battle/DropItem/DropItemProperties.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class DropItemFlySystem : public platform::ecs::SystemBase {
public:
    static constexpr float MaxHomingSpeed = 15;
    static constexpr float ArrivalDistanceSq = 0.25f;

    // One update of one item towards the hero at heroPos; true when it has arrived (and did not move).
    static bool Step(DropItemFlyTag& fly, platform::engine::float3& position, platform::engine::float3 heroPos,
                     float acceleration, float dt);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const DropItemProperties, DropItemFlyTag, platform::ecs::EntityTransform> Items_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<platform::ecs::WorldMatrix> WorldMatrices_;
};

}  // namespace battle
