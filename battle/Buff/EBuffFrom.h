// What gave a creature a buff; removal by source (a skill taking its buffs with it) matches on it.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(EBuffFrom, (None, 0), (Skill, 1), (Buff, 2), (Bullet, 3), (Element, 4), (Collision, 5))

}  // namespace battle
