// The class of a creature; Character is the hero.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(ECreatureType, (None, 0), (Small, 1), (Elite, 2), (Boss, 3), (Box, 4), (Fence, 5),
    (Servant, 6), (Character, 100))

}  // namespace app
