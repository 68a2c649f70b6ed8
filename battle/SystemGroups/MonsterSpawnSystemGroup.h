/*
 * Makes a separate group type out of SystemGroup, known by the name "MonsterSpawnSystemGroup".
 */
#pragma once

#include "platform/ecs/System.h"

namespace battle {

class MonsterSpawnSystemGroup : public platform::ecs::SystemGroup {
public:
    MonsterSpawnSystemGroup() : SystemGroup("MonsterSpawnSystemGroup") {}
};

}  // namespace battle
