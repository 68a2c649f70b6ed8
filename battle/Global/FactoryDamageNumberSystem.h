// Shows the queued damage numbers, at most MaxPerFrame a frame and the newest first; older ones
// wait, and newer arrivals go before them again. Main thread; works while paused.
#pragma once

#include <cstdint>

#include "platform/ecs/System.h"

namespace battle {

class FactoryDamageNumberSystem : public platform::ecs::SystemBase {
public:
    static constexpr int32_t MaxPerFrame = 30;

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace battle
