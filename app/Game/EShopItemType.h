// What a shop item gives (a "Shop" column).
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EShopItemType, (None, 0), (RemoveAd, 1), (Gold, 2), (Character, 3), (Gun, 4))

}  // namespace app
