/*
 * A system group with no behaviour of its own beyond the name "CreatureInitSystemGroup".
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class CreatureInitSystemGroup : public platform::ecs::SystemGroup {
public:
    CreatureInitSystemGroup() : SystemGroup("CreatureInitSystemGroup") {}
};

}  // namespace battle
