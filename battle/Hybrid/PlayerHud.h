// The hero's head-up display, a world-space overlay that follows his view: the hit-point bar, the
// aim sector centred on his facing and the weapon's reload bar. Made and kept in place by the
// hero's view controller; the references are set in its template.
#pragma once

#include <cstdint>

#include "battle/Hybrid/ViewRef.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UICanvas.h"
#include "platform/engine/UIImage.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class PlayerHud : public platform::engine::Component {
public:
    static constexpr const char* ComponentName = "PlayerHud";
    PlayerHud() = default;
    // A template's copy takes the references; the runtime state starts afresh.
    PlayerHud(const PlayerHud& other)
        : Component(other), Canvas(other.Canvas), HpFore(other.HpFore), Arrow(other.Arrow),
          ReloadBar(other.ReloadBar), ReloadProgress(other.ReloadProgress), Aim(other.Aim) {}

    ViewRef<platform::engine::UICanvas> Canvas;
    ViewRef<platform::engine::UIImage> HpFore;          // filled: hit points
    ViewRef<platform::engine::SceneObject> Arrow;       // hidden for the whole battle
    ViewRef<platform::engine::SceneObject> ReloadBar;
    ViewRef<platform::engine::UIImage> ReloadProgress;  // filled: the cool-down run so far
    ViewRef<platform::engine::UIImage> Aim;             // radial fill: the aim sector

    // Hides the arrow and the reload bar; the aim sector is the character row's AimAngle wide and
    // hidden without a row or without a sector.
    void Init(int32_t characterId);
    // Fill cur / max, and 0 for a maximum of 0.
    void SetHp(int32_t cur, int32_t max);
    // Turns the sector so that it is centred on the facing; only with a sector.
    void UpdateAim(platform::engine::float3 facing);
    void ShowReload(float cooldown);
    void HideReload();
    // Frame time dt in seconds; the bar shows the cool-down run before this step.
    void UpdateReload(float dt);

    float AimAngle() const { return _aimAngle; }
    // Every reference found (after resolving the template paths).
    bool ResolveReferences();

protected:
    void OnCreate() override { ResolveReferences(); }
    void RemapReferences(const platform::engine::ReferenceMap& map) override;

private:
    float _aimAngle = 0;  // degrees
    float _totalCd = 0;   // seconds
    float _currCd = 0;
};

}  // namespace battle
