// The elements of buffs, monsters and the "Element" table.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM(EElement, None, Fire, Ice, Lighting, Poison, Bleed, Dark)

}  // namespace app
