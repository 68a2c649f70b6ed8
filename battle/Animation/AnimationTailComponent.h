// A trail of effects left behind a moving entity, one every TailInterval seconds.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct AnimationTailComponent {
    static constexpr bool Enableable = true;

    int32_t TailResourceId = 0;
    int32_t TailCurrCount = 0;
    int32_t TailTotalCount = 0;
    float TailInterval = 0;  // seconds between tail pieces
    float TailCreateTimer = 0;
    float FollowSpeed = 0;
    platform::engine::float3 StartPos;
    float Scale = 0;
    platform::ecs::Entity Caster;

    template <class F>
    void VisitEntities(F&& f) { f(Caster); }
};

}  // namespace battle
