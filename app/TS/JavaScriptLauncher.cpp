#include "app/TS/JavaScriptLauncher.h"

#include "app/Debug/Dbg.h"
#include "app/Resource/XPath.h"
#include "app/TS/BuiltinScriptLoader.h"
#include "app/TS/JSCallChannel.h"
#include "app/TS/JSEventChannel.h"
#include "app/TS/ScriptDirectoryLoader.h"
#include "app/TS/ScriptBindings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace app {

namespace {

platform::js::ScriptValue ToScript(const JSEventParam& param) {
    using platform::js::ScriptValue;
    if (const int32_t* boxed = std::get_if<int32_t>(&param)) return *boxed;
    if (const battle::UIEventData_ToTS* r = std::get_if<battle::UIEventData_ToTS>(&param))
        return platform::js::NumberRecord{{"Type", static_cast<double>(static_cast<int32_t>(r->Type))},
                                          {"Param1", r->Param1},
                                          {"Param2", r->Param2},
                                          {"Param3", r->Param3},
                                          {"Param4", r->Param4}};
    return ScriptValue::Null();
}

// The channel's sink: the live host only, so events sent between a restart and the new start
// are dropped with the destroyed host.
void DeliverToLiveHost(const std::string& eventName, const JSEventParam& eventParam) {
    JavaScriptLauncher* host = JavaScriptLauncher::inst.Get();
    if (host && host->JSDoEvent) host->DoDispatchJSEvent(eventName, ToScript(eventParam));
}

// The call channel's handler: the live host's JSCallFunc, with a throw handed back to the asker
// (who logs it in its own words) instead of being logged here.
JSCallResult CallLiveHost(const std::string& request) {
    JavaScriptLauncher* host = JavaScriptLauncher::inst.Get();
    if (host == nullptr) return {false, {}, "no script host is running"};
    if (!host->JSCallFunc) return {false, {}, "the scripts set no JSCallFunc"};
    const platform::js::ScriptValue arg(request);
    platform::js::CallOutcome outcome;
    const std::optional<platform::js::ScriptValue> out = host->JSCallFunc.Object().TryCall(std::span(&arg, 1), outcome);
    if (!out) return {false, {}, outcome.Error};
    std::string error;
    std::optional<std::string> text = platform::js::Marshal<std::string>::From(*out, error);
    if (!text) return {false, {}, "JSCallFunc did not answer with a text: " + error};
    return {true, std::move(*text), {}};
}

}  // namespace

std::vector<std::unique_ptr<IScriptLoader>> JavaScriptLauncher::CreateLoaders() {
    std::vector<std::unique_ptr<IScriptLoader>> loaders;
    loaders.push_back(std::make_unique<BuiltinScriptLoader>());
    loaders.push_back(std::make_unique<ScriptDirectoryLoader>(XPath::RootPath() + std::string(XPath::TSScriptPath)));
    return loaders;
}

void JavaScriptLauncher::StartJavaScript() {
    Object().SetKeptAlive(true);
    inst = platform::engine::RefTo(this);
    JSEventChannel::SetSink(&DeliverToLiveHost);
    JSCallChannel::SetHandler(&CallLiveHost);
    loader = std::make_shared<JavaScriptLoader>(debuggerRoot, CreateLoaders());
    platform::js::EnvironmentOptions options;
    options.Limits = Limits;
    environment = platform::js::JsEnvironment::Create({loader}, options);
    // A failing step is logged and the host stays as far as it got.
    if (!environment) {
        Dbg::LogException(std::string_view("script host: the JavaScript environment could not start"));
        return;
    }
    // The callback types the scripts may hand over are marshalled by their C++ types
    // (platform::js::ScriptFunction), so nothing is registered ahead.
    InstallScriptBindings(*environment, GetEngine());
    std::optional<platform::js::ScriptObject> host = environment->NewObject(HostBinding(*this));
    if (!host) return;
    const platform::js::ScriptValue arg(*host);
    environment->RunModuleDefault(BootstrapModule, std::span(&arg, 1));
}

void JavaScriptLauncher::DoDispatchJSEvent(const std::string& eventName, platform::js::ScriptValue eventParam) {
    if (!JSDoEvent) return;
    // The name crosses as a view of the caller's text and the payload is moved: the battle sends
    // events every frame, and delivering one takes nothing from the heap on this side.
    const platform::js::ScriptValue args[] = {platform::js::NameText{eventName}, std::move(eventParam)};
    JSDoEvent.Object().Call(args);
}

void JavaScriptLauncher::Update() {
    const float dt = GetEngine().Clock().DeltaTime();
    if (environment) environment->Tick();
    CallPerFrame(JsOnUpdate, "JsOnUpdate", dt);
}

void JavaScriptLauncher::ReportUnregistered(const char* name) {
    Dbg::LogError(std::string("script host: ") + name + " was stopped by the script limits and is unregistered");
}

void JavaScriptLauncher::OnDestroy() {
    JsOnUpdate.Reset();
    JsOnDispose();
    if (loader) loader->Close();
    environment.reset();
}

}  // namespace app
