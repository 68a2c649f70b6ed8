/*
 * Declares a group type whose whole content is the name "DropItemSystemGroup" it passes down.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class DropItemSystemGroup : public platform::ecs::SystemGroup {
public:
    DropItemSystemGroup() : SystemGroup("DropItemSystemGroup") {}
};

}  // namespace battle
