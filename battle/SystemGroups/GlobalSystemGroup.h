/*
 * Binds the name "GlobalSystemGroup" to its own type, without extra state.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class GlobalSystemGroup : public platform::ecs::SystemGroup {
public:
    GlobalSystemGroup() : SystemGroup("GlobalSystemGroup") {}
};

}  // namespace battle
