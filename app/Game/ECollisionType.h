// The collision class of a monster: every class but Static_All and Static_Character is dynamic.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(ECollisionType, (Player, 0), (Dynamic_All, 1), (Dynamic_None, 2), (Static_All, 3),
    (Static_Character, 4), (Dynamic_Character, 5), (Custom, 6))

}  // namespace app
