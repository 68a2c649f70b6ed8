// The four common templates the factories and the spawn set-up instantiate.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct GlobalPrefabs {
    platform::ecs::Entity ProgressBar;
    platform::ecs::Entity DamageNumber;
    platform::ecs::Entity Shadow;
    platform::ecs::Entity Empty;  // a bare template for entities without a look of their own

    friend bool operator==(const GlobalPrefabs&, const GlobalPrefabs&) = default;

    template <class F>
    void VisitEntities(F&& f) {
        f(ProgressBar);
        f(DamageNumber);
        f(Shadow);
        f(Empty);
    }
};

}  // namespace battle
