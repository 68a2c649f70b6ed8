/*
 * Ties the static UI stage to an engine through a driver component that passes on screen size,
 * pointer and time each frame. Tweens move only while a driver updates the stage, so
 * TweenImageColor makes sure of one before it starts its own. The driver enters itself in Instance
 * on creation and withdraws on destruction, while the stage and packages are static and outlast
 * it.
 */
#include "app/Game/UILayer.h"

#include "app/Game/XPlatform.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UIImage.h"

namespace app {

void UILayer::EnsureDriver(platform::engine::Engine& engine) {
    UIStageDriver* driver = UIStageDriver::Instance.Get();
    // A driver belonging to another engine does not count: a new one is made here, and its
    // OnCreate takes over Instance.
    if (driver && &driver->GetEngine() == &engine) return;
    platform::engine::SceneObject& object = engine.CreateObject("UIStage");
    object.SetKeptAlive(true);
    object.AddComponent<UIStageDriver>();
}

void UILayer::Clear() {
    Stage.Root().RemoveChildren();
    Stage.Tweens().KillAll();
    Packages.RemoveAllPackages();
}

platform::ui::TweenId UILayer::TweenImageColor(platform::engine::UIImage& image, platform::engine::Color to,
                                              float duration, platform::ui::Ease ease) {
    EnsureDriver(image.GetEngine());
    // The tween runs on after this call, so the callback keeps a Ref it can test on every step,
    // not the plain reference.
    platform::engine::Ref<platform::engine::UIImage> ref = platform::engine::RefTo(&image);
    const platform::engine::Color from = image.color;
    platform::ui::TweenSpec spec;
    spec.From = {from.r, from.g, from.b, from.a};
    spec.To = {to.r, to.g, to.b, to.a};
    spec.Duration = duration;
    spec.Curve = ease;
    spec.OnUpdate = [ref](platform::engine::float4 v) {
        platform::engine::UIImage* target = ref.Get();
        if (target == nullptr || !target->IsActiveAndEnabled()) return false;
        target->color = {v.x, v.y, v.z, v.w};
        return true;
    };
    return Stage.Tweens().Start(std::move(spec));
}

platform::ui::float2 UILayer::ScreenToStage(platform::engine::Engine& engine, platform::ui::float2 screen) {
    // On a screen 1080 pixels high, y 1000 becomes 80; x is the same in both systems.
    return {screen.x, static_cast<float>(engine.Display().ScreenHeight) - screen.y};
}

void UIStageDriver::OnCreate() {
    Instance = platform::engine::RefTo(this);
    // Screens made before the driver's first frame are laid out on the screen, not on an empty
    // stage that their first press would find them moved from.
    FitToScreen();
}

void UIStageDriver::FitToScreen() {
    const platform::engine::DisplaySettings& display = GetEngine().Display();
    UILayer::Stage.SetSize({static_cast<float>(display.ScreenWidth), static_cast<float>(display.ScreenHeight)});
}

void UIStageDriver::OnDestroy() {
    // A newer driver may already have taken Instance, so only the present holder clears it.
    if (Instance.Get() == this) Instance = nullptr;
}

void UIStageDriver::Update() {
    platform::engine::Engine& engine = GetEngine();
    // Comes before the pointer calls so that they meet a stage of this frame's size.
    FitToScreen();
    // Cleared every frame, so it is true only in the frame of the press itself.
    PressOnUI = false;
    const platform::engine::InputState& input = engine.Input();
    if (XPlatform::isMobile()) {
        for (const platform::engine::Touch& touch : input.Touches()) {
            if (touch.FingerId != 0) continue;
            const platform::ui::float2 at = UILayer::ScreenToStage(engine, touch.Position);
            if (touch.Phase == platform::engine::TouchPhase::Began) {
                PressOnUI = UILayer::Stage.PointerDown(at);
                FingerDown_ = true;
            } else if (touch.Phase == platform::engine::TouchPhase::Ended && FingerDown_) {
                // A release is passed on only after a press seen here, so the stage gets no lone
                // PointerUp from touch.
                FingerDown_ = false;
                UILayer::Stage.PointerUp(at);
            }
        }
    } else {
        const platform::engine::float3 mouse = input.MousePosition();
        const platform::ui::float2 at = UILayer::ScreenToStage(engine, {mouse.x, mouse.y});
        // A press and release within one frame count in that order, as the touch dispatcher does.
        if (input.GetMouseButtonDown(platform::engine::MouseButton::Left)) PressOnUI = UILayer::Stage.PointerDown(at);
        if (input.GetMouseButtonUp(platform::engine::MouseButton::Left)) UILayer::Stage.PointerUp(at);
    }
    UILayer::Stage.Update(engine.Clock().UnscaledDeltaTime());
}

}  // namespace app
