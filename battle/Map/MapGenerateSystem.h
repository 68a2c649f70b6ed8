#pragma once

#include "platform/ecs/System.h"

namespace battle {

// Makes chunks around the origin and the map items once, then requests the map items' drops, then
// makes the missing block each time the hero enters another chunk.
class MapGenerateSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace battle
