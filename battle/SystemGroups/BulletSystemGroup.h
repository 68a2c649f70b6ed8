/*
 * Gives the base SystemGroup the fixed name "BulletSystemGroup", adding nothing else.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class BulletSystemGroup : public platform::ecs::SystemGroup {
public:
    BulletSystemGroup() : SystemGroup("BulletSystemGroup") {}
};

}  // namespace battle
