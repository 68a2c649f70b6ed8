// The script host component: creates the JavaScript environment over the script sources, runs
// the bootstrap module with itself as the host, ticks the environment every frame and forwards the
// engine's callbacks to the functions the scripts set on it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/TS/IScriptLoader.h"
#include "app/TS/JavaScriptLoader.h"
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/js/JsEnvironment.h"
#include "platform/js/ScriptMarshal.h"

namespace app {

class JavaScriptLauncher : public platform::engine::Component {
public:
    template <typename Signature>
    using Callback = platform::js::ScriptFunction<Signature>;

    // SpiderMonkey has no remote debugger: the port is kept as a setting and no socket is opened.
    int32_t debuggerPort = 5556;
    std::string debuggerRoot;

    std::unique_ptr<platform::js::JsEnvironment> environment;
    std::shared_ptr<JavaScriptLoader> loader;
    // The started host; a destroyed one reads as absent.
    static inline platform::engine::Ref<JavaScriptLauncher> inst;

    // Set by the scripts; the system sets none of them.
    Callback<void(float)> JsOnUpdate;
    Callback<void()> JsFixedUpdate;
    Callback<void()> JsLateUpdate;
    Callback<void(bool)> JsOnApplicationFocus;
    Callback<void(bool)> JsOnApplicationPause;
    Callback<void()> JsOnApplicationQuit;
    Callback<void()> JsOnDispose;
    Callback<void(std::string, platform::js::ScriptValue)> JSDoEvent;
    Callback<std::string(std::string)> JSCallFunc;

    static constexpr const char* BootstrapModule = "scripts/bootstrap.mjs";
    // The time and memory the scripts may take (docs/scripting.md); read when a host starts.
    static inline platform::js::ScriptLimits Limits;

    virtual void StartJavaScript();
    void DoDispatchJSEvent(const std::string& eventName, platform::js::ScriptValue eventParam);

protected:
    // The script sources, in serving order on equal versions.
    virtual std::vector<std::unique_ptr<IScriptLoader>> CreateLoaders();

    void Update() override;
    void FixedUpdate() override { CallPerFrame(JsFixedUpdate, "JsFixedUpdate"); }
    void LateUpdate() override { CallPerFrame(JsLateUpdate, "JsLateUpdate"); }
    void OnApplicationFocus(bool hasFocus) override { JsOnApplicationFocus(hasFocus); }
    void OnApplicationPause(bool paused) override { JsOnApplicationPause(paused); }
    void OnApplicationQuit() override { JsOnApplicationQuit(); }
    void OnDestroy() override;

private:
    // A per-frame callback that was stopped by the limits would be stopped again every frame,
    // holding each frame for its whole budget: it is unregistered instead.
    template <typename Signature, typename... A>
    void CallPerFrame(Callback<Signature>& callback, const char* name, const A&... args) {
        if (!callback) return;
        callback(args...);
        if (environment && environment->LastStop() != platform::js::ScriptStop::None) {
            callback.Reset();
            ReportUnregistered(name);
        }
    }
    static void ReportUnregistered(const char* name);
};

}  // namespace app
