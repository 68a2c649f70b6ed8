// JSManager for the scripts, and the host object handed to the bootstrap module: the callbacks
// the scripts set on it and its debugger settings.
#include "app/TS/JSManager.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::js::ClassBinding;
using platform::js::NativeCall;
using platform::js::ScriptValue;

// A script that calls Restart is running inside the host being replaced; destruction waits for the
// end of the frame, so the call can still return to it.
ClassBinding JSManagerBinding() {
    ClassBinding b("JSManager");
    b.Function("StartRun", &JSManager::StartRun)
        .Function("DispatchJSEvent", 2,
                  [](NativeCall& call) -> ScriptValue {
                      const std::string* name = call.Arg(0).AsString();
                      if (!name) return call.Fail("JSManager.DispatchJSEvent: argument 1: expected an event name");
                      // A left-out payload reads as undefined and is sent as null, the same value
                      // the C++ default argument gives.
                      JSManager::DispatchJSEvent(*name, call.Arg(1).IsUndefined() ? ScriptValue::Null() : call.Arg(1));
                      return {};
                  })
        .Function("Restart", &JSManager::Restart)
        .Function("AsyncRestart", &JSManager::AsyncRestart)
        .Function("RegisterFont", &JSManager::RegisterFont);
    return b;
}

// Scripts write through these fields into the launcher's own members, so the host must outlive its
// environment. The loader took its copy of debuggerRoot before this object was made, so assigning
// it here leaves the debug paths unchanged.
ClassBinding HostBinding(JavaScriptLauncher& host) {
    ClassBinding b("JavaScriptLauncher");
    b.Field("debuggerPort", host.debuggerPort)
        .Field("debuggerRoot", host.debuggerRoot)
        .Field("JsOnUpdate", host.JsOnUpdate)
        .Field("JsFixedUpdate", host.JsFixedUpdate)
        .Field("JsLateUpdate", host.JsLateUpdate)
        .Field("JsOnApplicationFocus", host.JsOnApplicationFocus)
        .Field("JsOnApplicationPause", host.JsOnApplicationPause)
        .Field("JsOnApplicationQuit", host.JsOnApplicationQuit)
        .Field("JsOnDispose", host.JsOnDispose)
        .Field("JSDoEvent", host.JSDoEvent)
        .Field("JSCallFunc", host.JSCallFunc);
    return b;
}

}  // namespace app
