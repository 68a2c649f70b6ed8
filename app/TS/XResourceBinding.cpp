// XResource for the scripts: scene loading by content path. The mode is 0 (single) or 1
// (additive); onFinished, when given, gets the scene's full name once it is open.
#include "app/Resource/XResource.h"
#include "app/TS/ScriptBindings.h"

namespace app {

using platform::engine::SceneLoadMode;
using platform::js::ClassBinding;
using platform::js::Marshal;
using platform::js::NativeCall;
using platform::js::ScriptFunction;
using platform::js::ScriptValue;

ClassBinding XResourceBinding() {
    ClassBinding b("XResource");
    b.Function("LoadScene", 3, [](NativeCall& call) -> ScriptValue {
        const std::string* name = call.Arg(0).AsString();
        if (!name) return call.Fail("XResource.LoadScene: argument 1: expected a scene name");
        std::string error;
        std::optional<int32_t> mode = Marshal<int32_t>::From(call.Arg(1), error);
        if (!mode || (*mode != 0 && *mode != 1))
            return call.Fail("XResource.LoadScene: argument 2: expected 0 (single) or 1 (additive)");
        std::optional<ScriptFunction<void(std::string)>> onFinished =
            Marshal<ScriptFunction<void(std::string)>>::From(call.Arg(2), error);
        if (!onFinished) return call.Fail("XResource.LoadScene: argument 3: " + error);
        XResource::SceneCallback callback;
        if (*onFinished) callback = [fn = std::move(*onFinished)](std::string scene) { fn(scene); };
        XResource::LoadScene(*name, static_cast<SceneLoadMode>(*mode), std::move(callback));
        return {};
    });
    return b;
}

}  // namespace app
