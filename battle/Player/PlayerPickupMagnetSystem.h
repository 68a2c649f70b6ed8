// A magnet the hero picked up is a pulse of one frame: every magnetisable idle drop item within its
// radius at that moment starts its flight, then the magnet is spent. Waits while the hero is dead.
// Main thread; runs paused too.
#pragma once

#include <vector>

#include "battle/Creature/InDeadTag.h"
#include "battle/DropItem/DropItemIdleTag.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Player/PickupMagnetTag.h"
#include "battle/Player/PlayerProperties.h"
#include "platform/ecs/System.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class PlayerPickupMagnetSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const PickupMagnetTag, const PlayerProperties, const LocalPlayerTag> LivingHolders_;
    platform::ecs::EntityQuery<const PickupMagnetTag, const platform::ecs::EntityTransform> Magnets_;
    platform::ecs::EntityQuery<const DropItemIdleTag, const platform::ecs::EntityTransform> Items_;
    struct Pulse {
        platform::ecs::Entity Holder;
        float Radius = 0;
        platform::engine::float3 Pos;
    };
    std::vector<Pulse> Pulses_;
};

}  // namespace battle
