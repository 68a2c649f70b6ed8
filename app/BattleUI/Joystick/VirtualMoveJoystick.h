// The move stick's input statics: what the touch stick, the desktop keys and the gamepad write and
// the battle's input system reads each frame. Process-wide, never saved. Header-only, so the
// battle reads them without the input devices; the stick itself joins this class later.
#pragma once

#include "battle/Player/InputProperties.h"
#include "platform/engine/VectorTypes.h"

namespace app {

class VirtualMoveJoystick {
public:
    static inline battle::EMoveJoyMode Mode = battle::EMoveJoyMode::None;
    // Unit length, or (0, 0).
    static inline platform::engine::float2 Direction;
    // 0 to 1.
    static inline float Percent = 0;
};

}  // namespace app
