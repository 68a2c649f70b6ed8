/*
 * Switches the whole root object in a single call.
 */
#include "app/BattleUI/PcBattleUI.h"

#include "app/Utility/ObjectHelper.h"

namespace app {

void PcBattleUI::SetActive(bool bActive) { ObjectHelper::SetActiveSafe(root.Get(), bActive); }

}  // namespace app
