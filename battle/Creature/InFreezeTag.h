// Enabled while the creature is frozen, paralysed or stunned.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(EFreezeType, (Freeze, 0), (Paralysis, 1), (Stun, 2))

struct InFreezeTag {
    static constexpr bool Enableable = true;
    float Mass = 0;
    EFreezeType Type = EFreezeType::Freeze;
};

}  // namespace battle
