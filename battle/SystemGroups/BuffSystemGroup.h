/*
 * Defines a default-constructible system group that registers itself as "BuffSystemGroup".
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class BuffSystemGroup : public platform::ecs::SystemGroup {
public:
    BuffSystemGroup() : SystemGroup("BuffSystemGroup") {}
};

}  // namespace battle
