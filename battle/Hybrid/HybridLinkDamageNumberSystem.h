// Makes the parked scene-object view of each requested damage digit.
#pragma once

#include <vector>

#include "battle/Hybrid/HybridLinkDamageNumberTag.h"
#include "platform/ecs/System.h"

namespace battle {

class HybridLinkDamageNumberSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Request {
        platform::ecs::Entity Entity;
        HybridLinkDamageNumberTag Tag;
    };
    platform::ecs::EntityQuery<const HybridLinkDamageNumberTag> Requests_;
    std::vector<Request> Pending_;
};

}  // namespace battle
