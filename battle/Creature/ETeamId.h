// The side a creature fights on.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(ETeamId, (Player, 1), (Monster, 2))

}  // namespace battle
