// Platform facts of the running application, static for the life of the process.
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EPlatform, (Editor, 1), (EditorBundles, 2), (Standalone, 3), (Android, 4), (Ios, 5), (WebGL, 6))

class XPlatform {
public:
    using EPlatform = app::EPlatform;
    // 0 (no platform) until start-up sets it.
    static inline EPlatform Platform = static_cast<EPlatform>(0);
    // Desktop debug mode ("debug" or "resource_view" on the command line, or a tool's --content):
    // the content readers read loose files below XPath::RootPath instead of the text archive.
    static inline bool isWindowsDebug = false;
    // The graphics device cannot use the batched render path; false headless. Set once at start-up.
    static inline bool NotSupportBatcher = false;
};

}  // namespace app
