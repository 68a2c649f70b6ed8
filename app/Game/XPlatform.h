// Platform facts of the running application, static for the life of the process.
#pragma once

namespace app {

struct XPlatform {
    // Desktop debug mode ("debug" or "resource_view" on the command line, or a tool's --content):
    // the content readers read loose files below XPath::RootPath instead of the text archive.
    static inline bool isWindowsDebug = false;
    // The graphics device cannot use the batched render path; false headless. Set once at start-up.
    static inline bool NotSupportBatcher = false;
};

}  // namespace app
