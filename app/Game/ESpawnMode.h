// How a spawn row places its monsters.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM(ESpawnMode, RandomPoint, RandomPointGroup, Formation, Linear, LinearGroup, UINotice, FovChange)

}  // namespace app
