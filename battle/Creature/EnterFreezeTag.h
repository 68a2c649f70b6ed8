// A freeze, paralysis or stun request.
#pragma once

#include <cstdint>

#include "battle/Creature/InFreezeTag.h"

namespace battle {

struct EnterFreezeTag {
    static constexpr bool Enableable = true;

    EFreezeType Type = EFreezeType::Freeze;
};

}  // namespace battle
