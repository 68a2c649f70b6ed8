/*
 * Drives one view object: its animator, its material copies, its tint, and the HUD or speech
 * bubble that follows it. Init binds the named parts and starts what the type needs; the HUD is
 * made at once, the bubble by a delayed routine. Renderers and materials are gathered on first
 * use, and everything that writes to them goes through Renderers or Materials. SetColor and OnHit
 * set the colour state that Update fades frame by frame, and SetBlendShader is the one place that
 * sends it to the materials. The HUD and bubble are separate objects, so LateUpdate moves them and
 * OnDestroy destroys them.
 */
#include "battle/Hybrid/HybridController.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>

#include "app/Debug/Dbg.h"
#include "app/Resource/XResource.h"
#include "app/Utility/CameraHelper.h"
#include "app/Utility/ObjectHelper.h"
#include "battle/Hybrid/CharacterSlot.h"
#include "battle/Hybrid/HybridObjects.h"
#include "platform/engine/Engine.h"

namespace battle {

namespace {

// A moveSpeed of 2.5 plays the move animation at factor 1, and a speed of 5 at factor 2.
constexpr float kMoveSpeedDivisor = 2.5f;
constexpr float kFadeRate = 4.0f;  // per second of engine time
// 1e-10 in single precision: the squared distance below which two colours count as equal.
constexpr float kColorEpsilonSq = 9.9999994e-11f;

// The names every controller uses, hashed once.
constexpr platform::engine::PropertyName kInMove{"InMove"};
constexpr platform::engine::PropertyName kAttack{"Attack"};
constexpr platform::engine::PropertyName kAttackTrigger{"AttackTrigger"};
constexpr platform::engine::PropertyName kMoveSpeedFactor{"MoveSpeedFactor"};
constexpr platform::engine::PropertyName kAlpha{"_Alpha"};
constexpr platform::engine::PropertyName kBlendOpacity{"_BlendOpacity"};
constexpr platform::engine::PropertyName kBlendColor{"_BlendColor"};

platform::engine::Ref<platform::engine::SceneObject> Find(platform::engine::SceneObject& root, std::string_view name) {
    return platform::engine::RefTo(app::ObjectHelper::Lookup(&root, name));
}

// The fraction, not the result, is clamped: a long frame lands on the target instead of past it,
// and channels above 1 (an over-bright tint) keep their value.
float Toward(float from, float to, float k) { return from + (to - from) * std::clamp(k, 0.0f, 1.0f); }

// Stricter than ==: 0 and -0 count as different, while a NaN equals itself, which is why
// FadeSettled also asks for finite values.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool SameBits(platform::engine::Color a, platform::engine::Color b) {
    return SameBits(a.r, b.r) && SameBits(a.g, b.g) && SameBits(a.b, b.b) && SameBits(a.a, b.a);
}
bool Finite(platform::engine::Color c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}

// A shadow's material keeps its own look under the status tint and the hit flash.
bool TakesBlend(const platform::engine::Material& m) { return m.Name.find("shadow") == std::string::npos; }

// The secondary object's own component; an object without it is not kept.
template <typename T>
T* LoadWith(const char* path) {
    // Returns null after logging when the object cannot be loaded or lacks the component. On
    // success the object stays alive and the caller has to destroy it.
    platform::engine::SceneObject* object = app::XResource::LoadGameObject(path);
    if (object == nullptr) {
        app::Dbg::LogError("{0} could not be loaded", path);
        return nullptr;
    }
    T* component = object->GetComponent<T>();
    if (component == nullptr) {
        app::Dbg::LogError("{0} has no {1}", path, T::ComponentName);
        object->GetEngine().Destroy(object);
    }
    return component;
}

void PointAtMainCamera(platform::engine::UICanvas* canvas) {
    if (canvas != nullptr) canvas->WorldCamera = platform::engine::RefTo(app::CameraHelper::MainCamera());
}

}  // namespace

// Resets the controller to its freshly constructed state but keeps the two vectors' allocated
// storage for the next view. They are cleared before the rebuild, so the old material references
// are released and no renderer pointer of the former view survives.
void HybridController::Recycle() noexcept {
    std::vector<platform::engine::Renderer*> renderers = std::move(_renderers);
    std::vector<std::shared_ptr<platform::engine::Material>> materials = std::move(_materials);
    renderers.clear();
    materials.clear();
    HybridController* self = this;
    std::destroy_at(self);
    std::construct_at(self);
    self->_renderers = std::move(renderers);
    self->_materials = std::move(materials);
}

// The type is stored first because LiveHud and Start decide by it. The named parts are optional: a
// part that is not found leaves an empty reference, which the methods using it check.
void HybridController::Init(HybridType newType, int32_t paramId) {
    type = newType;
    auto& self = Object();
    if (type == HybridType::Servant) {
        // A controller initialised again starts its bubble afresh.
        StopRoutine(_delayCoroutine);
        _delayCoroutine = StartRoutine(DelayBubble(BubbleDelay, paramId));
    }
    if (type == HybridType::Player) InitHud(paramId);
    _animator = platform::engine::RefTo(self.GetComponent<platform::engine::Animator>());
    _weaponPointL = Find(self, "weapon_point_l");
    _weaponPointR = Find(self, "weapon_point_r");
    _firePoint = Find(self, "firepoint");
}

void HybridController::InitHud(int32_t characterId) {
    // The HUD is an object of its own, so initialising again must destroy the old one or two would
    // remain.
    if (PlayerHud* old = _hud.Get()) GetEngine().Destroy(&old->Object());
    _hud = platform::engine::RefTo(LoadWith<PlayerHud>(HudPath));
    // The flag is only ever raised here and in DelayBubble; LateUpdate uses it as a cheap first
    // test and still checks the references themselves.
    HasFollowers_ = HasFollowers_ || _hud.Get() != nullptr;
    if (PlayerHud* hud = _hud.Get()) {
        // The references must be resolved before Canvas is read on the next line.
        hud->ResolveReferences();
        PointAtMainCamera(hud->Canvas.Get());
        hud->Init(characterId);
    }
    CharacterSlot* slot = Object().GetComponent<CharacterSlot>();
    if (slot == nullptr) {
        app::Dbg::LogError("Character缺少 CharacterSlot脚本");
        return;
    }
    slot->ResolveReferences();
    app::ObjectHelper::SetActiveSafe(slot->goldCircle.Get(), true);
    app::ObjectHelper::SetActiveSafe(slot->shadow.Get(), true);
}

// Everything after the wait runs in a later frame. An earlier bubble therefore stays visible until
// its replacement is due.
platform::engine::Routine HybridController::DelayBubble(float sec, int32_t paramId) {
    co_await platform::engine::WaitSeconds{sec};
    if (ServantBubble* old = _servantBubble.Get()) GetEngine().Destroy(&old->Object());
    _servantBubble = platform::engine::RefTo(LoadWith<ServantBubble>(BubblePath));
    HasFollowers_ = HasFollowers_ || _servantBubble.Get() != nullptr;
    if (ServantBubble* bubble = _servantBubble.Get()) {
        bubble->ResolveReferences();
        PointAtMainCamera(bubble->canvas.Get());
        bubble->Init(paramId);
    }
}

bool HybridController::BubbleDelayRunning() const {
    // A handle can outlive its routine, so a non-null handle alone does not prove that the delay
    // is still running.
    return !_delayCoroutine.IsNull() && GetEngine().Routines().IsRunning(_delayCoroutine);
}

// The type is tested as well as the reference, so a controller initialised again as another type
// ignores a HUD left from before. The HUD calls below do nothing when this returns null.
PlayerHud* HybridController::LiveHud() const { return type == HybridType::Player ? _hud.Get() : nullptr; }

void HybridController::SetHp(int32_t cur, int32_t max) {
    if (PlayerHud* hud = LiveHud()) hud->SetHp(cur, max);
}

void HybridController::UpdateAim(float3 facing) {
    if (PlayerHud* hud = LiveHud()) hud->UpdateAim(facing);
}

void HybridController::ShowReload(float cooldown) {
    if (PlayerHud* hud = LiveHud()) hud->ShowReload(cooldown);
}

void HybridController::HideReload() {
    if (PlayerHud* hud = LiveHud()) hud->HideReload();
}

void HybridController::UpdateReload(float dt) {
    if (PlayerHud* hud = LiveHud()) hud->UpdateReload(dt);
}

const std::vector<platform::engine::Renderer*>& HybridController::Renderers() {
    if (!Gathered_) {
        GatherRendererCopies(Object(), _renderers, _materials);
        // A copy keeps its name for the view's life (only the next gathering fills it again).
        _blendMask = 0;
        // Bit i says whether material i takes the tint, which spares a name search on every fade
        // step. The mask has 32 bits; SetBlendShader tests the names of later materials directly.
        for (size_t i = 0; i < _materials.size() && i < 32; ++i)
            if (TakesBlend(*_materials[i])) _blendMask |= uint32_t{1} << i;
        Gathered_ = true;
    }
    return _renderers;
}

const std::vector<std::shared_ptr<platform::engine::Material>>& HybridController::Materials() {
    // Called for its side effect: it fills _materials on first use.
    Renderers();
    return _materials;
}

void HybridController::SetAlpha(float alpha) {
    // The comparison is with the last alpha written, so small steps add up: from 1.0, a change to
    // 0.995 is skipped, and a following 0.985 is written because it differs by 0.015. The negated
    // test also rejects NaN.
    if (!(std::fabs(alpha - _prevAlpha) > 0.01f)) return;
    for (const auto& m : Materials()) m->SetFloat(kAlpha, alpha);
    _prevAlpha = alpha;
}

void HybridController::SetActive(bool active) {
    // Only the renderers are switched, so the object itself stays active and LiveAnimator still
    // accepts animation calls for a hidden view.
    for (platform::engine::Renderer* r : Renderers()) r->SetEnabled(active);
}

void HybridController::SetWeaponAction(bool active) {
    for (const auto* point : {&_weaponPointL, &_weaponPointR})
        if (platform::engine::SceneObject* o = point->Get()) o->SetActive(active);
}

platform::engine::Animator* HybridController::LiveAnimator() const {
    // No parameters are sent to the animator of an inactive object; callers treat null as nothing
    // to do.
    if (!Object().ActiveInHierarchy()) return nullptr;
    return _animator.Get();
}

void HybridController::UpdateAnimation(bool inMove, float moveSpeed) {
    platform::engine::Animator* animator = LiveAnimator();
    if (animator == nullptr) return;
    if (moveSpeed > 0) {
        animator->SetFloat(kMoveSpeedFactor, moveSpeed / kMoveSpeedDivisor);
        animator->SetBool(kInMove, inMove);
    } else {
        // Without speed the view stands still even if inMove is set, and the speed factor keeps
        // its last value.
        animator->SetBool(kInMove, false);
    }
}

void HybridController::PlayAnimation(std::string_view state) {
    platform::engine::Animator* animator = LiveAnimator();
    if (animator != nullptr && animator->HasState(state)) animator->Play(state);
}

void HybridController::SetAttack(bool attack) {
    platform::engine::Animator* animator = LiveAnimator();
    if (animator == nullptr) return;
    animator->SetBool(kAttack, attack);
    // The bool holds for the length of the attack, while the trigger is fired on every call that
    // asks for one, so repeated attacks are each announced.
    if (attack) animator->SetTrigger(kAttackTrigger);
}

void HybridController::SetBlendShader(float opacity, Color color) {
    // Remembers what the materials now show; UpdateColor measures later changes against these
    // values.
    _prevOpacity = opacity;
    _prevColor = color;
    const auto& materials = Materials();
    for (size_t i = 0; i < materials.size(); ++i) {
        platform::engine::Material& m = *materials[i];
        if (i < 32 ? (_blendMask >> i & 1u) == 0 : !TakesBlend(m)) continue;
        m.SetFloatIfPresent(kBlendOpacity, opacity);
        m.SetColorIfPresent(kBlendColor, color);
    }
}

void HybridController::SetColor(Color color, float opacity) {
    // Sets only the resting tint. The shown colour moves there over the next updates, so nothing
    // is written to the materials here.
    _selfColor = color;
    _selfOpacity = opacity;
}

void HybridController::OnHit() {
    // The flash jumps to full white and is sent at once; UpdateColor then fades it back to the
    // resting tint.
    _curColor = {1, 1, 1, 1};
    _curOpacity = 1;
    SetBlendShader(1, _curColor);
}

bool HybridController::FadeSettled() const {
    // Equal bits of finite values: the step would assign each value to itself and see no change.
    return SameBits(_curOpacity, _selfOpacity) && SameBits(_prevOpacity, _curOpacity) && SameBits(_curColor, _selfColor) &&
           SameBits(_prevColor, _curColor) && std::isfinite(_curOpacity) && Finite(_curColor);
}

void HybridController::UpdateColor(float dt) {
    if (FadeSettled()) return;
    const float k = kFadeRate * dt;
    // Opacity falls by a fixed amount per step, 0.08 for a dt of 0.02, but a rise to a higher
    // resting value happens in one step.
    if (_curOpacity > _selfOpacity)
        _curOpacity -= k;
    else
        _curOpacity = _selfOpacity;
    const bool close = std::fabs(_curColor.r - _selfColor.r) <= 0.01f && std::fabs(_curColor.g - _selfColor.g) <= 0.01f &&
                       std::fabs(_curColor.b - _selfColor.b) <= 0.01f && std::fabs(_curColor.a - _selfColor.a) <= 0.01f;
    // Each step covers a fraction of the remaining distance and would only creep towards the
    // target, so a colour within 0.01 on every channel is set to it exactly; FadeSettled needs
    // that equality to stop the work.
    if (close) {
        _curColor = _selfColor;
    } else {
        // With k 0.08, a channel going from 1 to 0 passes 0.92 and then 0.8464.
        _curColor = {Toward(_curColor.r, _selfColor.r, k), Toward(_curColor.g, _selfColor.g, k),
                     Toward(_curColor.b, _selfColor.b, k), Toward(_curColor.a, _selfColor.a, k)};
    }
    const float dr = _curColor.r - _prevColor.r, dg = _curColor.g - _prevColor.g, db = _curColor.b - _prevColor.b,
                da = _curColor.a - _prevColor.a;
    // Written as a negated less-than so that a NaN distance counts as a change.
    const bool colorMoved = !(dr * dr + dg * dg + db * db + da * da < kColorEpsilonSq);
    if (std::fabs(_prevOpacity - _curOpacity) > 0.01f || colorMoved) SetBlendShader(_curOpacity, _curColor);
}

HybridController::float3 HybridController::GetMuzzlePos() const {
    const platform::engine::SceneObject* fire = _firePoint.Get();
    if (fire == nullptr) return {};
    // An offset from the view's position along world axes, not a world position; a view without a
    // fire point gives zero.
    return fire->GetTransform().Position() - Object().GetTransform().Position();
}

void HybridController::GetSlotPosition(int32_t slotId, std::vector<float3>& out) const {
    // Cleared first, so a slot id with no matching object yields an empty list. Several objects
    // may share one slot name, for example "slot_2", and each adds an offset from the view.
    out.clear();
    const float3 origin = Object().GetTransform().Position();
    for (platform::engine::SceneObject* slot : app::ObjectHelper::LookupAll(&Object(), "slot_" + std::to_string(slotId)))
        out.push_back(slot->GetTransform().Position() - origin);
}

// These are hints to the processor cache and change no state, so calling this or leaving it out
// affects speed alone.
void HybridController::PrefetchView() const {
    const char* object = reinterpret_cast<const char*>(&Object());
    // The transform and the active flag lie past the object's first line.
    __builtin_prefetch(object + 64);
    __builtin_prefetch(object + 128);
    _animator.Prefetch(2);
    _firePoint.Prefetch(3);
    __builtin_prefetch(_materials.data());
}

void HybridController::Start() {
    // PlayAnimation ignores the request if the animator has no state of this name.
    if (type == HybridType::Servant) PlayAnimation("4");
}

void HybridController::OnCreate() { Clock_ = &GetEngine().Clock(); }

void HybridController::Update() {
    // Tested before the clock is touched, so a view at rest costs one comparison per frame.
    if (FadeSettled()) return;
    UpdateColor((Clock_ != nullptr ? *Clock_ : GetEngine().Clock()).DeltaTime());
}

void HybridController::LateUpdate() {
    // Over the view, in front of the battle; most views (monsters) have neither.
    if (!HasFollowers_) return;
    PlayerHud* hud = _hud.Get();
    ServantBubble* bubble = _servantBubble.Get();
    if (hud == nullptr && bubble == nullptr) return;
    // Runs in LateUpdate, after the frame's Update calls have moved things; the followers take x
    // and y from the view and keep their own fixed depth.
    const float3 at = GetTransform().Position();
    for (platform::engine::Component* follower : {static_cast<platform::engine::Component*>(hud),
                                                  static_cast<platform::engine::Component*>(bubble)})
        if (follower != nullptr) follower->GetTransform().SetPosition({at.x, at.y, SecondaryZ});
}

void HybridController::OnDestroy() {
    _materials.clear();
    _renderers.clear();
    // Stopped so the pending delay cannot load a bubble for a view that is gone.
    StopRoutine(_delayCoroutine);
    _delayCoroutine = {};
    if (PlayerHud* hud = _hud.Get()) GetEngine().Destroy(&hud->Object());
    if (ServantBubble* bubble = _servantBubble.Get()) GetEngine().Destroy(&bubble->Object());
}

}  // namespace battle
