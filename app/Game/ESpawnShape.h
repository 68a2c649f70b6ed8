// The area a spawn row fills.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(ESpawnShape, (Ellipse, 0), (Rectangle, 1), (Horiz, 2), (Vert, 3))

}  // namespace app
