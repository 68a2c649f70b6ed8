// Binds each newly made view and its entity in both directions, at the start of the frame after
// the view was made: the object learns its entity, the entity its object (and, for creatures, its
// view controller and an action queue).
#pragma once

#include <memory>
#include <vector>

#include "battle/Hybrid/HybridAuthoring.h"
#include "battle/Hybrid/HybridInitTag.h"
#include "platform/ecs/System.h"

namespace battle {

struct InBornTag;

class HybridInitSystem : public platform::ecs::SystemBase {
public:
    ~HybridInitSystem() override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Request {
        platform::ecs::Entity Entity;
        HybridInitTag Tag;
    };
    platform::ecs::EntityQuery<const HybridInitTag> Requests_;
    platform::ecs::ComponentLookup<InBornTag> Born_;
    std::vector<Request> Pending_;
    // Views bound by this world reach it through this link only; it is cut when the world goes.
    std::shared_ptr<HybridWorldLink> Link_;
};

}  // namespace battle
