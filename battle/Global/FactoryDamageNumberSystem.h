// Shows the queued damage numbers, at most MaxPerFrame a frame and the newest first; older ones
// wait, and newer arrivals go before them again. While more creatures are hit a frame than are
// shown, the queue would grow for as long as the fight lasts, with numbers that can only come up
// long after their hits: beyond MostWaiting the oldest are dropped. Main thread; works while paused.
#pragma once

#include <cstdint>

#include "platform/ecs/System.h"

namespace battle {

class FactoryDamageNumberSystem : public platform::ecs::SystemBase {
public:
    static constexpr int32_t MaxPerFrame = 30;
    // About two seconds of showing at the most a frame. The oldest go in one cut once twice as
    // many wait, so the cut's move is paid once in many frames, not every frame.
    static constexpr int32_t MostWaiting = 64 * MaxPerFrame;

protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace battle
