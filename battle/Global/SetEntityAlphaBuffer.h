// A request to set the transparency of a freshly made entity, applied in the simulation phase.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct SetEntityAlphaBuffer {
    static constexpr int InlineCapacity = 4;

    platform::ecs::Entity Entity;
    platform::ecs::Entity Caster;  // on whose behalf it is shown
    float SourceAlpha = 0;         // the resource's own alpha

    template <class F>
    void VisitEntities(F&& f) {
        f(Entity);
        f(Caster);
    }
};

}  // namespace battle
