// A shadow's owner and its sideways offset, mirrored when the owner turns left.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct ShadowParentComponent {
    platform::ecs::Entity Parent;
    bool TurnLeft = false;
    float OffsetX = 0;

    template <class F>
    void VisitEntities(F&& f) { f(Parent); }
};

}  // namespace battle
