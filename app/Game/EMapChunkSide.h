// Where a map tile may be placed (a map table column).
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM(EMapChunkSide, Center, Up, Down, Left, Right)

}  // namespace app
