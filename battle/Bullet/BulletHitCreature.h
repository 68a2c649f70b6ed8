// Creatures a bullet has hit, each with the seconds until it may be hit again.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct BulletHitCreature {
    platform::ecs::Entity Value;
    float Timer = 0;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
