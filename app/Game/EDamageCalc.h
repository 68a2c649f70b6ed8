// How the base value of a hit is formed; None deals no damage.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EDamageCalc, (RoleDamage, 0), (EnemyMaxHp, 1), (RoleDamageLevel, 2), (None, 100))

}  // namespace app
