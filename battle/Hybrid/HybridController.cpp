#include "battle/Hybrid/HybridController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Utility/ObjectHelper.h"
#include "battle/Hybrid/HybridObjects.h"
#include "platform/engine/Engine.h"

namespace battle {

namespace {

constexpr float kMoveSpeedDivisor = 2.5f;
constexpr float kFadeRate = 4.0f;  // per second of engine time
// 1e-10 in single precision: the squared distance below which two colours count as equal.
constexpr float kColorEpsilonSq = 9.9999994e-11f;

platform::engine::Ref<platform::engine::SceneObject> Find(platform::engine::SceneObject& root, std::string_view name) {
    return platform::engine::RefTo(app::ObjectHelper::Lookup(&root, name));
}

// The fraction, not the result, is clamped: a long frame lands on the target instead of past it,
// and channels above 1 (an over-bright tint) keep their value.
float Toward(float from, float to, float k) { return from + (to - from) * std::clamp(k, 0.0f, 1.0f); }

}  // namespace

void HybridController::Init(HybridType newType, int32_t paramId) {
    (void)paramId;  // the hero's display and the servant's bubble take it; neither exists headless yet
    type = newType;
    auto& self = Object();
    _animator = platform::engine::RefTo(self.GetComponent<platform::engine::Animator>());
    _weaponPointL = Find(self, "weapon_point_l");
    _weaponPointR = Find(self, "weapon_point_r");
    _firePoint = Find(self, "firepoint");
}

const std::vector<platform::engine::Renderer*>& HybridController::Renderers() {
    if (!Gathered_) {
        GatherRendererCopies(Object(), _renderers, _materials);
        Gathered_ = true;
    }
    return _renderers;
}

const std::vector<std::shared_ptr<platform::engine::Material>>& HybridController::Materials() {
    Renderers();
    return _materials;
}

void HybridController::SetAlpha(float alpha) {
    if (!(std::fabs(alpha - _prevAlpha) > 0.01f)) return;
    for (const auto& m : Materials()) m->SetFloat("_Alpha", alpha);
    _prevAlpha = alpha;
}

void HybridController::SetActive(bool active) {
    for (platform::engine::Renderer* r : Renderers()) r->SetEnabled(active);
}

void HybridController::SetWeaponAction(bool active) {
    for (const auto* point : {&_weaponPointL, &_weaponPointR})
        if (platform::engine::SceneObject* o = point->Get()) o->SetActive(active);
}

platform::engine::Animator* HybridController::LiveAnimator() const {
    if (!Object().ActiveInHierarchy()) return nullptr;
    return _animator.Get();
}

void HybridController::UpdateAnimation(bool inMove, float moveSpeed) {
    platform::engine::Animator* animator = LiveAnimator();
    if (animator == nullptr) return;
    if (moveSpeed > 0) {
        animator->SetFloat("MoveSpeedFactor", moveSpeed / kMoveSpeedDivisor);
        animator->SetBool("InMove", inMove);
    } else {
        animator->SetBool("InMove", false);
    }
}

void HybridController::PlayAnimation(std::string_view state) {
    platform::engine::Animator* animator = LiveAnimator();
    if (animator != nullptr && animator->HasState(state)) animator->Play(state);
}

void HybridController::SetAttack(bool attack) {
    platform::engine::Animator* animator = LiveAnimator();
    if (animator == nullptr) return;
    animator->SetBool("Attack", attack);
    if (attack) animator->SetTrigger("AttackTrigger");
}

void HybridController::SetBlendShader(float opacity, Color color) {
    _prevOpacity = opacity;
    _prevColor = color;
    for (const auto& m : Materials()) {
        if (m->Name.find("shadow") != std::string::npos) continue;
        if (m->HasFloat("_BlendOpacity")) m->SetFloat("_BlendOpacity", opacity);
        if (m->HasColor("_BlendColor")) m->SetColor("_BlendColor", color);
    }
}

void HybridController::SetColor(Color color, float opacity) {
    _selfColor = color;
    _selfOpacity = opacity;
}

void HybridController::OnHit() {
    _curColor = {1, 1, 1, 1};
    _curOpacity = 1;
    SetBlendShader(1, _curColor);
}

void HybridController::UpdateColor(float dt) {
    const float k = kFadeRate * dt;
    if (_curOpacity > _selfOpacity)
        _curOpacity -= k;
    else
        _curOpacity = _selfOpacity;
    const bool close = std::fabs(_curColor.r - _selfColor.r) <= 0.01f && std::fabs(_curColor.g - _selfColor.g) <= 0.01f &&
                       std::fabs(_curColor.b - _selfColor.b) <= 0.01f && std::fabs(_curColor.a - _selfColor.a) <= 0.01f;
    if (close) {
        _curColor = _selfColor;
    } else {
        _curColor = {Toward(_curColor.r, _selfColor.r, k), Toward(_curColor.g, _selfColor.g, k),
                     Toward(_curColor.b, _selfColor.b, k), Toward(_curColor.a, _selfColor.a, k)};
    }
    const float dr = _curColor.r - _prevColor.r, dg = _curColor.g - _prevColor.g, db = _curColor.b - _prevColor.b,
                da = _curColor.a - _prevColor.a;
    const bool colorMoved = !(dr * dr + dg * dg + db * db + da * da < kColorEpsilonSq);
    if (std::fabs(_prevOpacity - _curOpacity) > 0.01f || colorMoved) SetBlendShader(_curOpacity, _curColor);
}

HybridController::float3 HybridController::GetMuzzlePos() const {
    const platform::engine::SceneObject* fire = _firePoint.Get();
    if (fire == nullptr) return {};
    return fire->GetTransform().Position() - Object().GetTransform().Position();
}

void HybridController::GetSlotPosition(int32_t slotId, std::vector<float3>& out) const {
    out.clear();
    const float3 origin = Object().GetTransform().Position();
    for (platform::engine::SceneObject* slot : app::ObjectHelper::LookupAll(&Object(), "slot_" + std::to_string(slotId)))
        out.push_back(slot->GetTransform().Position() - origin);
}

void HybridController::Start() {
    if (type == HybridType::Servant) PlayAnimation("4");
}

void HybridController::Update() { UpdateColor(GetEngine().Clock().DeltaTime()); }

void HybridController::OnDestroy() {
    _materials.clear();
    _renderers.clear();
}

}  // namespace battle
