// The creature's hit-point bar, once it has one.
#pragma once

#include <cstdint>

#include "platform/ecs/Entity.h"

namespace battle {

struct ProgressBarComponent {
    static constexpr bool Enableable = true;

    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) {
        f(Value);
    }
};

}  // namespace battle
