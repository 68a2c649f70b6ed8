// What a homing bullet steers to.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(EHeadingMethod, (None, 0), (NearEnemy, 1), (RandomEnemy, 2), (SummonMonster, 3), (Player, 4))

}  // namespace battle
