// Makes the parked scene-object view of each requested map chunk.
#pragma once

#include <vector>

#include "battle/Hybrid/HybridLinkMapTag.h"
#include "platform/ecs/System.h"

namespace battle {

class HybridLinkMapSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Request {
        platform::ecs::Entity Entity;
        HybridLinkMapTag Tag;
    };
    platform::ecs::EntityQuery<const HybridLinkMapTag> Requests_;
    std::vector<Request> Pending_;
};

}  // namespace battle
