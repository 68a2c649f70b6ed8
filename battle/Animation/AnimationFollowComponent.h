// An effect that follows an entity at a speed.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct AnimationFollowComponent {
    platform::ecs::Entity Target;
    float Speed = 0;

    template <class F>
    void VisitEntities(F&& f) { f(Target); }
};

}  // namespace battle
