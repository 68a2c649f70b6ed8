// Ends a mission run on a spawn timeline once the hero's side has killed all its bosses, and sends
// the waiting drop items configured for it flying to the hero. Main thread; keeps running while
// the battle is paused.
#pragma once

#include "battle/DropItem/DropItemIdleTag.h"
#include "platform/ecs/System.h"

namespace battle {

class MissionEndSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<const DropItemIdleTag> IdleDrops_;
};

}  // namespace battle
