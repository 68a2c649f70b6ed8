/*
 * Constructs a SystemGroup under the name "MonsterSystemGroup", with no added members.
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class MonsterSystemGroup : public platform::ecs::SystemGroup {
public:
    MonsterSystemGroup() : SystemGroup("MonsterSystemGroup") {}
};

}  // namespace battle
