// The movement state a buff needs to apply (a "Buff" column).
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EBuffMoveStatus, (None, 0), (OnlyMove, 1), (OnlyStopMove, 2))

}  // namespace app
