/*
 * Gives the animation systems one named group, which BattleFrame creates and fills.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class AnimationSystemGroup : public platform::ecs::SystemGroup {
public:
    AnimationSystemGroup() : SystemGroup("AnimationSystemGroup") {}
};

}  // namespace battle
