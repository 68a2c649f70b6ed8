/*
 * Wraps SystemGroup in its own type, named "SkillSystemGroup" on construction.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class SkillSystemGroup : public platform::ecs::SystemGroup {
public:
    SkillSystemGroup() : SystemGroup("SkillSystemGroup") {}
};

}  // namespace battle
