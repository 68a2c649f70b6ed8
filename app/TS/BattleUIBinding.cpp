// BattleUI for the scripts: loading the battle overlay.
#include "app/BattleUI/BattleUI.h"
#include "app/TS/ScriptBindings.h"

namespace app {

platform::js::ClassBinding BattleUIBinding() {
    platform::js::ClassBinding b("BattleUI");
    b.Function("Load", &BattleUI::Load);
    return b;
}

}  // namespace app
