// Facts about the platform the game runs on.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EPlatform, (Editor, 1), (EditorBundles, 2), (Standalone, 3), (Android, 4), (Ios, 5), (WebGL, 6))

class XPlatform {
public:
    using EPlatform = app::EPlatform;
    // 0 (no platform) until start-up sets it.
    static inline EPlatform Platform = static_cast<EPlatform>(0);
};

}  // namespace app
