/*
 * Drives the hero's overlay by writing fills, visibility and one rotation to images found through
 * template references. Init resolves the references, sets the starting look and stores the sector
 * width that UpdateAim relies on. ShowReload starts a timer that UpdateReload advances with each
 * call until the cool-down has run. A missing image or object is tolerated: that part of the
 * display is just not updated.
 */
#include "battle/Hybrid/PlayerHud.h"

#include <algorithm>
#include <cmath>

#include "app/Game/CharacterDeploy.h"
#include "app/Utility/MathHelper.h"

namespace battle {

namespace {

void SetFill(platform::engine::UIImage* image, float amount) {
    if (image != nullptr) image->FillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Show(platform::engine::SceneObject* object, bool shown) { app::ObjectHelper::SetActiveSafe(object, shown); }

}  // namespace

bool PlayerHud::ResolveReferences() {
    auto& root = Object();
    bool all = Canvas.Resolve(root);
    // The non-short-circuit &= matters: the remaining references are still resolved after one has
    // failed.
    all &= HpFore.Resolve(root);
    all &= Arrow.Resolve(root);
    all &= ReloadBar.Resolve(root);
    all &= ReloadProgress.Resolve(root);
    all &= Aim.Resolve(root);
    return all;
}

void PlayerHud::RemapReferences(const platform::engine::ReferenceMap& map) {
    Canvas.Remap(map);
    HpFore.Remap(map);
    Arrow.Remap(map);
    ReloadBar.Remap(map);
    ReloadProgress.Remap(map);
    Aim.Remap(map);
}

void PlayerHud::Init(int32_t characterId) {
    ResolveReferences();
    Show(Arrow.Get(), false);
    Show(ReloadBar.Get(), false);
    SetFill(ReloadProgress.Get(), 0);
    const auto row = app::CharacterDeploy::GetDeploy(characterId);
    platform::engine::UIImage* aim = Aim.Get();
    if (!row) {
        if (aim != nullptr) Show(&aim->Object(), false);
        return;
    }
    // Stored before the image check, so AimAngle() reports the width even when the image is
    // missing.
    _aimAngle = row->AimAngle;
    if (aim == nullptr) return;
    Show(&aim->Object(), _aimAngle > 0);
    // The fill is the sector's share of a full circle: 90 degrees gives 0.25.
    SetFill(aim, _aimAngle / 360.0f);
}

void PlayerHud::SetHp(int32_t cur, int32_t max) {
    // A maximum of 0 would make the fill NaN; the bar shows empty instead.
    SetFill(HpFore.Get(), max != 0 ? static_cast<float>(cur) / static_cast<float>(max) : 0.0f);
}

void PlayerHud::UpdateAim(platform::engine::float3 facing) {
    // Written as a negated test so that a NaN width is turned away too.
    if (!(_aimAngle > 0)) return;
    platform::engine::UIImage* aim = Aim.Get();
    if (aim == nullptr) return;
    const float a = app::MathHelper::Forward2Angle(facing);
    // Half the width puts the sector's middle, not its edge, on the facing: 90 degrees wide at
    // angle 30 gives 45 - 30 = 15 degrees. The quaternion below takes half of that, in radians.
    const float z = (_aimAngle / 2 - a) * app::MathHelper::Deg2Rad;
    aim->GetTransform().SetLocalRotation({0, 0, std::sin(z / 2), std::cos(z / 2)});
}

void PlayerHud::ShowReload(float cooldown) {
    Show(ReloadBar.Get(), true);
    _totalCd = cooldown;
    _currCd = 0;
}

void PlayerHud::HideReload() { Show(ReloadBar.Get(), false); }

void PlayerHud::UpdateReload(float dt) {
    if (!(_totalCd > 0) || !(_currCd < _totalCd)) return;
    // Drawn before the time is added: a cool-down of 1 with steps of 0.25 shows 0, 0.25, 0.5 and
    // 0.75, then stops short of full. HideReload removes the bar.
    SetFill(ReloadProgress.Get(), _currCd / _totalCd);
    _currCd += dt;
}

}  // namespace battle
