// XPlatform for the scripts: the platform facts, the desktop-store flag they may set, and the
// device id and tablet test over the running engine.
#include "app/Game/XPlatform.h"
#include "app/TS/ScriptBindings.h"
#include "platform/engine/Engine.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::NativeCall;
using platform::js::ScriptValue;

ClassBinding XPlatformBinding(platform::engine::Engine& engine) {
    ClassBinding b("XPlatform");
    b.Field("isSteam", XPlatform::isSteam)
        .ReadOnlyField("isWindowsDebug", XPlatform::isWindowsDebug)
        .ReadOnlyField("NotSupportBatcher", XPlatform::NotSupportBatcher)
        .Property("Platform", [](NativeCall&) { return ScriptValue(static_cast<int32_t>(XPlatform::Platform)); })
        .Property("isMobile", [](NativeCall&) { return ScriptValue(XPlatform::isMobile()); })
        .Function("GetPlatform", &XPlatform::GetPlatform)
        .Function("GetDeviceId", 0, [&engine](NativeCall&) { return ScriptValue(XPlatform::GetDeviceId(engine)); })
        .Function("CheckIsTablet", 0,
                  [&engine](NativeCall&) { return ScriptValue(XPlatform::CheckIsTablet(engine)); });
    return b;
}

}  // namespace app
