// Facts about the platform the game runs on.
#pragma once

#include <string>

#include "platform/reflect/ReflectEnum.h"

namespace platform::engine {
class Engine;
struct DeviceFacts;
}  // namespace platform::engine

namespace app {

REFLECT_ENUM_VALUES(EPlatform, (Editor, 1), (EditorBundles, 2), (Standalone, 3), (Android, 4), (Ios, 5), (WebGL, 6))

// The flags are header-only, so the content readers below the game layer can read them too; the
// operations live with the game layer. Main thread only.
class XPlatform {
public:
    using EPlatform = app::EPlatform;
    // A desktop build is a desktop platform unless told otherwise; a content server that expects
    // a mobile peer can be given "Android" instead.
    static constexpr EPlatform DesktopPlatform = EPlatform::Standalone;

    // Desktop-store build; never set by the system (the scripts may set it).
    static inline bool isSteam = false;
    // 0 (no platform) until start-up sets it.
    static inline EPlatform Platform = static_cast<EPlatform>(0);
    // Desktop debug mode ("debug" or "resource_view" on the command line, or a tool's --content):
    // the content readers read loose files below XPath::RootPath instead of the text archive.
    static inline bool isWindowsDebug = false;
    // The graphics device cannot use the batched render path; false headless. Set once at start-up.
    static inline bool NotSupportBatcher = false;
    static inline bool _bInit = false;
    // The device id once made here; empty until then.
    static inline std::string _deviceId;
    static inline std::string storageKey = "keyDeviceId";

    // Once per process: the debug-build flag into Dbg, the platform, 60 frames per second and the
    // batching test over the engine's device facts.
    static void Init(platform::engine::Engine& engine, EPlatform platform = DesktopPlatform);
    // Forgets every fact and flag above, so that the next start-up reads them again: a program
    // that starts the game more than once in a process (tools, tests) plays each run on its own
    // device facts, not on those of its first run.
    static void Reset();
    static bool isMobile() { return Platform == EPlatform::Android || Platform == EPlatform::Ios; }
    // The member name of Platform; "" while it is 0.
    static std::string GetPlatform();
    // The stored id, else the device's identifier ("unkown" when it has none), stored on first use.
    static std::string GetDeviceId(const platform::engine::Engine& engine);
    // A screen under 2:1 with a diagonal above 6.5 inches.
    static bool CheckIsTablet(const platform::engine::Engine& engine);
    // Sets NotSupportBatcher from the graphics facts (and leaves it as it is when they allow it).
    static void TestBatching(const platform::engine::DeviceFacts& device);
};

}  // namespace app
