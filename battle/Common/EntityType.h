// The draw-depth class of an instantiated battle entity.
#pragma once

#include "battle/Common/EEntityType.h"

namespace battle {

struct EntityType {
    EEntityType Value = EEntityType::Creature;
    float ZOffset = 0;  // when not 0, ZOffset x 0.5 replaces the class offset
};

}  // namespace battle
