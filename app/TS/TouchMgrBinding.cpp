// TouchMgr for the scripts: making the touch dispatcher, ending every touch and emptying its
// listener lists.
#include "app/BattleUI/TouchMgr.h"
#include "app/TS/ScriptBindings.h"

namespace app {

platform::js::ClassBinding TouchMgrBinding(platform::engine::Engine& engine) {
    platform::js::ClassBinding b("TouchMgr");
    b.Function("Init", 0,
               [&engine](platform::js::NativeCall&) -> platform::js::ScriptValue {
                   TouchMgr::Init(engine);
                   return {};
               })
        .Function("ForceTouchEndAll", &TouchMgr::ForceTouchEndAll)
        .Function("ClearAll", &TouchMgr::ClearAll);
    return b;
}

}  // namespace app
