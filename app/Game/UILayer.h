// The retained UI library's process-wide state: the packages it holds and the screen-space stage
// the scripts' screens are shown on. UIStageDriver is the kept-alive scene object that feeds the
// stage with the pointer (the left mouse button, or the first finger on phones), keeps it the size
// of the screen and runs its tweens on unscaled time, so screens animate while the battle pauses.
#pragma once

#include "platform/engine/Component.h"
#include "platform/ui/UIPackage.h"
#include "platform/ui/UIStage.h"

namespace platform::engine {
class Engine;
class UIImage;
}

namespace app {

struct UILayer {
    static inline platform::ui::UIPackages Packages;
    static inline platform::ui::UIStage Stage;

    // Creates the driver object "UIStage" once per engine.
    static void EnsureDriver(platform::engine::Engine& engine);
    // Empties the stage and the registry and stops every tween (a new script layer starts clean).
    static void Clear();
    // A colour tween of one of the engine's own UI images (the loading screen's): every step gives
    // the image the tweened colour, unless the image is gone or not active and enabled, which
    // stops the tween. Runs on the stage's tweens (the driver is made when missing).
    static platform::ui::TweenId TweenImageColor(platform::engine::UIImage& image, platform::engine::Color to,
                                                 float duration, platform::ui::Ease ease);
    // Screen pixels (origin bottom left) to stage pixels (origin top left).
    static platform::ui::float2 ScreenToStage(platform::engine::Engine& engine, platform::ui::float2 screen);
};

class UIStageDriver : public platform::engine::Component {
public:
    static inline platform::engine::Ref<UIStageDriver> Instance;
    // Whether this frame's press landed on the UI (the battle's own touch handling may ask).
    bool PressOnUI = false;

protected:
    void OnCreate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void FitToScreen();
    bool FingerDown_ = false;
};

}  // namespace app
