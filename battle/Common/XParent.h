// The parent an attachment is re-posed from every frame.
#pragma once

#include "platform/ecs/Entity.h"

namespace battle {

struct XParent {
    platform::ecs::Entity Value;

    template <class F>
    void VisitEntities(F&& f) { f(Value); }
};

}  // namespace battle
