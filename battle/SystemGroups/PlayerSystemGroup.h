/*
 * Adds only the name "PlayerSystemGroup" to what SystemGroup already does.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class PlayerSystemGroup : public platform::ecs::SystemGroup {
public:
    PlayerSystemGroup() : SystemGroup("PlayerSystemGroup") {}
};

}  // namespace battle
