/*
 * Supplies the name "CreatureSystemGroup" to the base class, which does everything else.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class CreatureSystemGroup : public platform::ecs::SystemGroup {
public:
    CreatureSystemGroup() : SystemGroup("CreatureSystemGroup") {}
};

}  // namespace battle
