// Pending events of a buff, applied by the buff system: start, stack, end.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(EBuffUpdate, (None, 0), (Add, 1), (Remove, 2), (Overlap, 3))

struct BuffUpdateBuffer {
    static constexpr bool Enableable = true;
    static constexpr int InlineCapacity = 2;
    EBuffUpdate Value = EBuffUpdate::None;
};

}  // namespace battle
