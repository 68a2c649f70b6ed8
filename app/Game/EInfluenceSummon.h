// Whether a buff reaches its owner, its summons or both (a "Buff" column).
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EInfluenceSummon, (OnlySelf, 0), (All, 1), (OnlySummons, 2))

}  // namespace app
