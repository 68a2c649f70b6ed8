/*
 * Derives a distinct group type that only sets the name "LateSystemGroup".
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class LateSystemGroup : public platform::ecs::SystemGroup {
public:
    LateSystemGroup() : SystemGroup("LateSystemGroup") {}
};

}  // namespace battle
