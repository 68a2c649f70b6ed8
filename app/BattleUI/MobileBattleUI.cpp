/*
 * Hides and shows the stick's two image objects one by one and leaves the stick's own object
 * alone.
 */
#include "app/BattleUI/MobileBattleUI.h"

#include "app/Utility/ObjectHelper.h"
#include "platform/engine/UIImage.h"

namespace app {

void MobileBattleUI::SetActive(bool bActive) {
    VirtualMoveJoystick* stick = moveJoystick.Get();
    if (stick == nullptr) return;
    for (platform::engine::UIImage* image : {stick->Bg.Get(), stick->Fore.Get()})
        ObjectHelper::SetActiveSafe(image != nullptr ? &image->Object() : nullptr, bActive);
}

// Both references that the copy constructor takes over pass through the map here.
void MobileBattleUI::RemapReferences(const platform::engine::ReferenceMap& map) {
    root = map.Map(root);
    moveJoystick = map.Map(moveJoystick);
}

}  // namespace app
