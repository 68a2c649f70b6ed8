// Builds the queued drop items, newest first and at most MaxRequestsPerFrame requests with an id
// a frame (a request makes Count items); then turns the dead monsters' dynamic experience and
// gold chances into drop requests, sized by how far the drops run behind the wanted curve. Those
// requests wait for the next run. Main thread: draws the shared generator; works while paused.
#pragma once

#include <cstdint>

#include "battle/Player/PlayerProperties.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/System.h"

namespace battle {

struct GlobalAspect;

class FactoryDropItemSystem : public platform::ecs::SystemBase {
public:
    static constexpr int32_t MaxRequestsPerFrame = 11;

    // The drop rows of experience orbs and coins by the amount they carry.
    static int32_t GetExpDropItemId(int32_t amount);
    static int32_t GetGoldDropItemId(int32_t amount);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void DropExp(GlobalAspect& global, platform::ecs::CommandBuffer& cmd);
    void DropGold(GlobalAspect& global, platform::ecs::CommandBuffer& cmd);

    platform::ecs::ComponentLookup<PlayerProperties> Players_;
};

}  // namespace battle
