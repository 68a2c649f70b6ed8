// The hero's move input on the global entity: written by the input system, read by the movement.
#pragma once

#include "platform/engine/VectorTypes.h"
#include "platform/reflect/ReflectEnum.h"

namespace battle {

REFLECT_ENUM_VALUES(EMoveJoyMode, (None, 0), (Walk, 1))

struct InputProperties {
    EMoveJoyMode MoveMode = EMoveJoyMode::None;  // the hero walks only in Walk
    platform::engine::float2 MoveDirection;
    float MovePercent = 0;

    friend bool operator==(const InputProperties&, const InputProperties&) = default;
};

}  // namespace battle
