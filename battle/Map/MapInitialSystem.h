#pragma once

#include "battle/Map/MapGenerateData.h"
#include "platform/ecs/System.h"

namespace battle {

// Sets the map up for the current mission once, in the frame the global state is made: its
// generator, its map items, the side lists and MapProperties, which lets the hero be created.
class MapInitialSystem : public platform::ecs::SystemBase {
public:
    // The map generator's seeding index: the frame step in milliseconds, truncated.
    static uint32_t GetSeedIndex(float deltaTime);

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace battle
