// Turns each resource view request into a scene object parked out of sight, for the binding of
// the next frame.
#pragma once

#include <vector>

#include "battle/Hybrid/HybridLinkTag.h"
#include "platform/ecs/System.h"
#include "platform/engine/VectorTypes.h"

namespace platform::engine {
class SceneObject;
}

namespace battle {

// Where a new view waits until its first sync places it.
inline constexpr platform::engine::float3 HybridParkingPosition{0, -10000, 0};

class HybridLinkSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Request {
        platform::ecs::Entity Entity;
        HybridLinkTag Tag;
    };
    static platform::engine::SceneObject* MakeView(const HybridLinkTag& tag);
    platform::ecs::EntityQuery<const HybridLinkTag> Requests_;
    std::vector<Request> Pending_;
};

}  // namespace battle
