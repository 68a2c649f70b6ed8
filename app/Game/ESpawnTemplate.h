// The spawn pattern of a "MonsterSpawn/Template" row.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(ESpawnTemplate, (Normal, 0), (Box, 1), (Elite, 2), (Boss, 3), (Rush, 4), (Surround, 5),
    (Group, 6), (Warning, 7), (Fov, 8))

}  // namespace app
