// The UI library's stage driver: the stage follows the screen, tweens run on unscaled time, and a
// tween of an engine UI image stops once the image is inactive.
#include "app/Game/UILayer.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/UIImage.h"

namespace app {
namespace {

class UILayerTest : public testing::Test {
protected:
    void SetUp() override {
        UILayer::Clear();
        E.Clock().SetFrameStep(0.5);
    }
    void TearDown() override {
        E.Quit();
        UILayer::Clear();
    }
    platform::engine::LogCapture Quiet;
    platform::engine::Engine E;
};

TEST_F(UILayerTest, AnEngineImageTakesTheTweenedColourUntilItIsInactive) {
    platform::engine::SceneObject& object = E.CreateObject("ProgressImg");
    auto& image = object.AddComponent<platform::engine::UIImage>();
    image.color = {0.2f, 0.4f, 0.6f, 1};
    UILayer::EnsureDriver(E);
    E.RunFrame();  // the driver's first frame
    UILayer::TweenImageColor(image, {0.2f, 0.4f, 0.6f, 0.1f}, 2, platform::ui::Ease::CircInOut);
    E.Clock().SetTimeScale(0);  // the UI's time is unscaled
    E.RunFrame();
    E.RunFrame();
    EXPECT_NEAR(image.color.a, 0.55f, 1e-5f) << "half of the time: half of the way";
    EXPECT_EQ(image.color.r, 0.2f);
    object.SetActive(false);
    E.RunFrame();
    EXPECT_EQ(UILayer::Stage.Tweens().Count(), 0u);
    EXPECT_NEAR(image.color.a, 0.55f, 1e-5f);
}

TEST_F(UILayerTest, TheStageIsTheScreensSize) {
    UILayer::EnsureDriver(E);
    UILayer::EnsureDriver(E);
    E.SetResolution(800, 600, false);
    E.RunFrame();
    EXPECT_EQ(UILayer::Stage.Size(), (platform::ui::float2{800, 600}));
    EXPECT_EQ(UILayer::ScreenToStage(E, {10, 590}), (platform::ui::float2{10, 10}));
}

// The scripts may open a screen in the frame the driver is made, before it ever ran: the screen
// must already be where a press will find it.
TEST_F(UILayerTest, AScreenOpenedWithTheDriverHasTheScreensSizeAtOnce) {
    UILayer::Stage.SetSize({0, 0});
    E.SetResolution(800, 600, false);
    UILayer::EnsureDriver(E);
    auto screen = std::make_shared<platform::ui::UIObject>(platform::ui::UIKind::Group, "Main");
    auto button = std::make_shared<platform::ui::UIObject>(platform::ui::UIKind::Button, "start");
    button->SetPosition({-100, -80});
    button->SetSize({200, 60});
    button->AnchorX = platform::ui::HAnchor::Center;
    button->AnchorY = platform::ui::VAnchor::Bottom;
    screen->AddChild(button);
    UILayer::Stage.AddChild(screen);
    UILayer::Stage.MakeFullScreen(*screen);
    const platform::ui::UIRectF before = button->StageRect();
    EXPECT_EQ(before, (platform::ui::UIRectF{300, 520, 200, 60}));
    int clicks = 0;
    button->OnClick([&] { ++clicks; });
    // A press and release at its centre through the engine's input (origin bottom left).
    E.Input().SetMousePosition({400, 600 - 550.0f, 0});
    E.Input().SetMouseButton(platform::engine::MouseButton::Left, true);
    E.RunFrame();
    E.Input().SetMouseButton(platform::engine::MouseButton::Left, false);
    E.RunFrame();
    EXPECT_EQ(button->StageRect(), before) << "the first frame moves nothing";
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace app
