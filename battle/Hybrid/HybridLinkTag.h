// A request for a scene-object view of a resource, for resources the entity renderer cannot draw (animated templates) or for devices without the batched renderer. The view-link system builds the view and removes the request.
#pragma once

#include <cstdint>

#include "battle/Hybrid/HybridType.h"
#include "platform/ecs/Entity.h"

namespace battle {

struct HybridLinkTag {
    int32_t ResourceId = 0;
    battle::HybridType HybridType = battle::HybridType::None;
    int32_t TypeParamId = 0;  // monster config id for creature views, 0 otherwise
    float Scale = 0;
    bool FlipLeft = false;  // mirror the view horizontally
    float Alpha = 0;
    bool IsShadow = false;
    platform::ecs::Entity Caster;  // whose summon root decides the effect-transparency setting

    template <class F>
    void VisitEntities(F&& f) { f(Caster); }
};

}  // namespace battle
