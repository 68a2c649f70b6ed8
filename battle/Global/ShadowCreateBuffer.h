// A request for a monster's ground shadow.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct ShadowCreateBuffer {
    static constexpr int InlineCapacity = 8;

    platform::ecs::Entity Parent;
    float YOffset = 0;
    float XOffset = 0;
    float ParentScale = 0;

    template <class F>
    void VisitEntities(F&& f) { f(Parent); }
};

}  // namespace battle
