// How a shop item is paid for (a "Shop" column).
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EPayType, (None, 0), (Ad, 1), (Gold, 2), (Money, 3))

}  // namespace app
