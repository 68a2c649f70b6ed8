/*
 * Passes the name "MapSystemGroup" to SystemGroup and overrides none of it.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class MapSystemGroup : public platform::ecs::SystemGroup {
public:
    MapSystemGroup() : SystemGroup("MapSystemGroup") {}
};

}  // namespace battle
