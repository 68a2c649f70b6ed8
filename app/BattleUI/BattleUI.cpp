/*
 * Puts the battle overlay on screen and makes it follow the battle's pause flag. Load stores the
 * overlay in Instance before calling its OnInit, Update passes changes of the flag on to the
 * derived SetActive, and OnDestroy lets go of the reference.
 */
#include "app/BattleUI/BattleUI.h"

#include "app/BattleUI/MobileBattleUI.h"
#include "app/Debug/Dbg.h"
#include "app/Resource/XResource.h"
#include "battle/UI/UIDataTransfer.h"
#include "platform/engine/SceneObject.h"

namespace app {

void BattleUI::Load() {
    platform::engine::SceneObject* object = XResource::LoadGameObject(TemplatePath);
    if (object == nullptr) {
        Dbg::LogError("BattleUI.Load: no template {0}", TemplatePath);
        return;
    }
    object->SetName("BattleUI");
    object->GetTransform().SetParent(nullptr, false);
    MobileBattleUI* overlay = object->GetComponent<MobileBattleUI>();
    // Assigned before the check, so a failed load also replaces whatever overlay an earlier Load
    // left here.
    Instance = platform::engine::RefTo<BattleUI>(overlay);
    if (overlay == nullptr) {
        Dbg::LogError("BattleUI.Load: the template {0} has no MobileBattleUI on its root", TemplatePath);
        return;
    }
    overlay->OnInit();
}

void BattleUI::Update() {
    const bool paused = battle::UIDataTransfer::InPause;
    // LastPaused_ starts false, so an overlay loaded during a pause is hidden on its first Update.
    if (paused == LastPaused_) return;
    LastPaused_ = paused;
    SetActive(!paused);
}

void BattleUI::OnDestroy() {
    // The reference already reads null here; it is dropped only when it named this overlay.
    if (Instance == platform::engine::RefTo<BattleUI>(this)) Instance = nullptr;
}

}  // namespace app
