// Who a hit or an area may touch.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM(EHitRule, Enemy, EnemyAndTeam, All, SelfAndTeam)

}  // namespace app
