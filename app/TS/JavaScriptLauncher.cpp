#include "app/TS/JavaScriptLauncher.h"

#include "app/Debug/Dbg.h"
#include "app/Resource/XPath.h"
#include "app/TS/BuiltinScriptLoader.h"
#include "app/TS/ScriptDirectoryLoader.h"
#include "app/TS/ScriptBindings.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace app {

std::vector<std::unique_ptr<IScriptLoader>> JavaScriptLauncher::CreateLoaders() {
    std::vector<std::unique_ptr<IScriptLoader>> loaders;
    loaders.push_back(std::make_unique<BuiltinScriptLoader>());
    loaders.push_back(std::make_unique<ScriptDirectoryLoader>(XPath::RootPath() + std::string(XPath::TSScriptPath)));
    return loaders;
}

void JavaScriptLauncher::StartJavaScript() {
    Object().SetKeptAlive(true);
    inst = platform::engine::RefTo(this);
    loader = std::make_shared<JavaScriptLoader>(debuggerRoot, CreateLoaders());
    environment = platform::js::JsEnvironment::Create({loader});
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

void JavaScriptLauncher::DoDispatchJSEvent(const std::string& eventName, const platform::js::ScriptValue& eventParam) {
    if (JSDoEvent) JSDoEvent(eventName, eventParam);
}

void JavaScriptLauncher::Update() {
    const float dt = GetEngine().Clock().DeltaTime();
    if (environment) environment->Tick();
    JsOnUpdate(dt);
}

void JavaScriptLauncher::OnDestroy() {
    JsOnUpdate.Reset();
    JsOnDispose();
    if (loader) loader->Close();
    environment.reset();
}

}  // namespace app
