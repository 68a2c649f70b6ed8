// Adds the frame's hits of the hero and his servants to the per-source damage totals; hits of a
// source without a row are not counted. The frame's hits wait while the battle is paused.
#pragma once

#include "battle/Player/DpsCalcBuffer.h"
#include "battle/Player/LocalPlayerDpsBuffer.h"
#include "platform/ecs/System.h"

namespace battle {

class PlayerDpsCalcSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<LocalPlayerDpsBuffer>, platform::ecs::Buffer<DpsCalcBuffer>>
        Sources_;
};

}  // namespace battle
