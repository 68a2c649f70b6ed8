/*
 * Names a system group "EffectSystemGroup" and leaves all behaviour to SystemGroup.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class EffectSystemGroup : public platform::ecs::SystemGroup {
public:
    EffectSystemGroup() : SystemGroup("EffectSystemGroup") {}
};

}  // namespace battle
