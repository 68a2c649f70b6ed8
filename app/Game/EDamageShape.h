// The shape of a bullet's damage area.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM(EDamageShape, Circle, Sector)

}  // namespace app
