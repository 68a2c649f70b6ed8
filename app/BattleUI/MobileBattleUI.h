// The touch overlay: shows and hides the move stick's images with the battle's pause.
#pragma once

#include "app/BattleUI/BattleUI.h"
#include "app/BattleUI/Joystick/VirtualMoveJoystick.h"
#include "platform/engine/ObjectRef.h"

namespace platform::engine {
class SceneObject;
}

namespace app {

class MobileBattleUI : public BattleUI {
public:
    MobileBattleUI() = default;
    MobileBattleUI(const MobileBattleUI& other) : BattleUI(other), root(other.root), moveJoystick(other.moveJoystick) {}

    platform::engine::Ref<platform::engine::SceneObject> root;
    platform::engine::Ref<VirtualMoveJoystick> moveJoystick;

    void SetActive(bool bActive) override;

protected:
    void RemapReferences(const platform::engine::ReferenceMap& map) override;
};

}  // namespace app
