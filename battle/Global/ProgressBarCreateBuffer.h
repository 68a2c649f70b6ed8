// A request for a monster's hit-point bar.
#pragma once

#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct ProgressBarCreateBuffer {
    static constexpr int InlineCapacity = 8;

    platform::engine::float3 StartPos;
    float Value = 0;               // fill of the bar
    platform::ecs::Entity Parent;  // no bar for a parent without a transform or already dead

    template <class F>
    void VisitEntities(F&& f) { f(Parent); }
};

}  // namespace battle
