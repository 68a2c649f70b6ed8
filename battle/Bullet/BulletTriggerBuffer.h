// Behaviour triggers that happened to a bullet, waiting for its behaviour rules.
#pragma once

#include "app/Game/EBulletBehaviourTrigger.h"
#include "platform/ecs/Entity.h"

namespace battle {

struct BulletTriggerBuffer {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 4;

    app::EBulletBehaviourTrigger Type{};
    platform::ecs::Entity Enemy;
    float FlyDist = 0;

    template <class F>
    void VisitEntities(F&& f) { f(Enemy); }
};

}  // namespace battle
