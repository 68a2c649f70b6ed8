// The first scene's loading screen on the UI stage: a full-screen background ("ProgressBg"), the
// loading image in the middle ("ProgressImg"), the bar ("Slider", range 0 to 1) near the bottom
// and the tip label ("Text") above it. It lies under every screen the scripts open, takes no
// pointer, and leaves the stage with its scene (the object goes when FirstStart goes).
#pragma once

#include "app/Startup/ILoadingScreen.h"
#include "platform/ui/UIObject.h"

namespace platform::engine {
class Engine;
}

namespace app {

class UILoadingScreen : public ILoadingScreen {
public:
    static constexpr platform::ui::Color BackgroundColor{0.10f, 0.12f, 0.18f, 1};
    static constexpr platform::ui::Color ImageColor{0.86f, 0.64f, 0.22f, 1};
    static constexpr float FadedAlpha = 0.1f;

    explicit UILoadingScreen(platform::engine::Engine& engine);
    ~UILoadingScreen() override;
    UILoadingScreen(const UILoadingScreen&) = delete;
    UILoadingScreen& operator=(const UILoadingScreen&) = delete;

    void SetProgress(float value) override;
    void SetTip(const std::string& text) override;
    void FadeOut(float seconds) override;

    const platform::ui::UIObjectPtr& Root() const { return Root_; }

private:
    platform::ui::UIObjectPtr Root_;
    platform::ui::UIObjectPtr Background_, Image_, Slider_, Tip_;
};

}  // namespace app
