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

}  // namespace
}  // namespace app
