// The battle's overlay canvas. It hides its input devices while the scripts hold the battle
// paused and shows them again on the first frame after. Made by Load from the overlay template;
// the mobile overlay carries the move stick, the desktop one only its root.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

namespace app {

class BattleUI : public platform::engine::Component {
public:
    static constexpr const char* TemplatePath = "UIBattle/MissionCanvas.prefab";
    // The loaded overlay; null once it is destroyed.
    static inline platform::engine::Ref<BattleUI> Instance;

    // Instantiates the overlay template as the top-level object "BattleUI" and makes its mobile
    // overlay the instance. Nothing (logged) when the template or its overlay is missing.
    static void Load();

    virtual void OnInit() {}
    virtual void SetActive(bool bActive) = 0;

protected:
    BattleUI() = default;
    BattleUI(const BattleUI& other) : Component(other) {}

    void Update() override;
    void OnDestroy() override;

private:
    bool LastPaused_ = false;
};

}  // namespace app
