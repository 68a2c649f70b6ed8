// The desktop overlay: shows and hides its root with the battle's pause.
#pragma once

#include "app/BattleUI/BattleUI.h"
#include "platform/engine/ObjectRef.h"

namespace platform::engine {
class SceneObject;
}

namespace app {

class PcBattleUI : public BattleUI {
public:
    PcBattleUI() = default;
    PcBattleUI(const PcBattleUI& other) : BattleUI(other), root(other.root) {}

    platform::engine::Ref<platform::engine::SceneObject> root;

    void SetActive(bool bActive) override;

protected:
    void RemapReferences(const platform::engine::ReferenceMap& map) override { root = map.Map(root); }
};

}  // namespace app
