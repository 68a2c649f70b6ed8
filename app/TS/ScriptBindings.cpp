#include "app/TS/ScriptBindings.h"

namespace app {

bool InstallScriptBindings(platform::js::JsEnvironment& env) {
    bool ok = true;
    for (const platform::js::ClassBinding& binding : {DbgBinding(), GameEventCenterBinding(), GameEventBinding(), JSManagerBinding()})
        ok = env.Install(binding) && ok;
    return ok;
}

}  // namespace app
