// The one place where a creature's view (hero, monster, servant) is driven: animator parameters
// from movement and actions, renderers and weapon points on and off, transparency, the status tint
// and hit flash on private material copies, and the fire point and slot markers read back. It also
// owns what follows the view: the hero's head-up display, the gold circle and shadow under him, and
// a servant's chat bubble.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "battle/Hybrid/HybridType.h"
#include "battle/Hybrid/PlayerHud.h"
#include "battle/Hybrid/ServantBubble.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class HybridController : public platform::engine::Component {
public:
    using float3 = platform::engine::float3;
    using Color = platform::engine::Color;

    HybridController() = default;
    // A copy is set up again by Init; it shares nothing with its source.
    HybridController(const HybridController& other) : Component(other) {}
    // Made anew in place for a reused view, keeping only the memory of its two lists.
    void Recycle() noexcept;

    static constexpr const char* HudPath = "UIBattle/PlayerHud.prefab";
    static constexpr const char* BubblePath = "UIBattle/ServantBubble.prefab";
    static constexpr float BubbleDelay = 0.5f;  // seconds after binding
    static constexpr float SecondaryZ = -0.5f;  // draw depth of the HUD and the bubble

    void Init(HybridType type, int32_t paramId);
    HybridType Type() const { return type; }

    const std::vector<platform::engine::Renderer*>& Renderers();
    const std::vector<std::shared_ptr<platform::engine::Material>>& Materials();

    void SetAlpha(float alpha);
    void SetActive(bool active);
    void SetWeaponAction(bool active);

    void UpdateAnimation(bool inMove, float moveSpeed);
    void PlayAnimation(std::string_view state);
    void SetAttack(bool attack);

    void UpdateColor(float dt);
    void SetBlendShader(float opacity, Color color);
    void SetColor(Color color, float opacity);
    void OnHit();

    // The hero's display; each acts only on a Player view that has its HUD.
    void SetHp(int32_t cur, int32_t max);
    void UpdateAim(float3 facing);
    void ShowReload(float cooldown);
    void HideReload();
    void UpdateReload(float dt);

    PlayerHud* Hud() const { return _hud.Get(); }
    ServantBubble* Bubble() const { return _servantBubble.Get(); }
    bool BubbleDelayRunning() const;

    // Offsets from the view's world position.
    float3 GetMuzzlePos() const;
    void GetSlotPosition(int32_t slotId, std::vector<float3>& out) const;

    // Asks for the memory the view sync's calls on this controller read (its object, animator,
    // fire point and material list) without reading it; the sync issues it a few views ahead.
    void PrefetchView() const;
    // The controller's own lines those calls read.
    static constexpr int kHotLines = 4;

    // What was last written, for the view's own checks and tests.
    float PrevAlpha() const { return _prevAlpha; }
    float PrevOpacity() const { return _prevOpacity; }
    Color PrevColor() const { return _prevColor; }

protected:
    void OnCreate() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    platform::engine::Animator* LiveAnimator() const;
    // The fade has reached its colour and written it: another step would change nothing.
    bool FadeSettled() const;
    PlayerHud* LiveHud() const;
    void InitHud(int32_t characterId);
    platform::engine::Routine DelayBubble(float sec, int32_t paramId);

    // What the fade reads every frame comes first, on the lines the engine's walk already touches.
    Color _selfColor{1, 1, 1, 1};
    float _selfOpacity = 0;
    Color _curColor{0, 0, 0, 0};
    float _curOpacity = 0;
    Color _prevColor{0, 0, 0, 0};
    float _prevOpacity = 0;
    float _prevAlpha = 1;
    bool Gathered_ = false;
    // A head-up display or a bubble was given at some point: most views (monsters) never get
    // either, and their late update then reads nothing past these lines.
    bool HasFollowers_ = false;
    // Bit i: _materials[i] takes the blend tint (its name does not say shadow), for the first 32.
    uint32_t _blendMask = 0;
    HybridType type = HybridType::None;
    std::vector<std::shared_ptr<platform::engine::Material>> _materials;
    // Then what the view sync reads every frame, and what the late update reads.
    platform::engine::Ref<platform::engine::Animator> _animator;
    platform::engine::Ref<platform::engine::SceneObject> _firePoint;
    platform::engine::Ref<PlayerHud> _hud;
    platform::engine::Ref<ServantBubble> _servantBubble;
    platform::engine::Ref<platform::engine::SceneObject> _weaponPointL;
    platform::engine::Ref<platform::engine::SceneObject> _weaponPointR;
    platform::engine::RoutineHandle _delayCoroutine;
    std::vector<platform::engine::Renderer*> _renderers;
    // The owner's clock from OnCreate on (null before, and after a Recycle until the next one), so
    // that a fading view's update does not go through its object for the frame time.
    const platform::engine::WorldClock* Clock_ = nullptr;
};

}  // namespace battle
