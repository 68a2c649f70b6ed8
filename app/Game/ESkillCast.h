// How a skill casts once it has a target.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM(ESkillCast, None, Imminently, Bullet, DelayCast)

}  // namespace app
