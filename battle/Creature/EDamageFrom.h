// The kind of source of a hit; for Bullet the hit's parameter is the bullet's config id.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(EDamageFrom, (None, 0), (Bullet, 1), (Buff, 4), (Collision, 5))

}  // namespace battle
