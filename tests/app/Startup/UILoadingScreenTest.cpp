// The loading screen on the UI stage, drawn offscreen: the background, the image, the bar at its
// value, the tip, the fade of both images to alpha 0.1 on the circular ease, and the screen gone
// from the stage with its owner.
#include "app/Startup/UILoadingScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "app/Game/UILayer.h"
#include "platform/engine/Engine.h"
#include "platform/render/Renderer2D.h"
#include "platform/ui/UIEase.h"
#include "platform/ui/UIRenderPass.h"

namespace app {
namespace {

struct Rgba {
    int r, g, b;
};

// lround rounds a half away from zero, so 0.5 gives 127.5 and then 128; drawn pixels are compared
// with that byte.
int Byte(float v) { return static_cast<int>(std::lround(v * 255)); }

class UILoadingScreenTest : public ::testing::Test {
protected:
    static constexpr int W = 640, H = 360;
    void SetUp() override {
        Dir = (std::filesystem::temp_directory_path() / "ui_loading_screen").string();
        std::filesystem::create_directories(Dir);
        std::string error;
        R = platform::render::Renderer2D::CreateOffscreen(W, H, Dir, error);
        ASSERT_NE(R, nullptr) << error;
        // The stage is static and outlives a test, so what an earlier test left on it has to go
        // before the screen is made.
        UILayer::Clear();
        E.SetResolution(W, H, false);
        // With a fixed step of 0.02 s a fade can be followed by counting frames: 50 of them make
        // one second.
        E.Clock().SetFrameStep(0.02);
        // From here the stage is drawn inside the renderer's own frame, which is why Frame()
        // issues no draw call.
        platform::ui::UIRenderPass::Install(*R, UILayer::Stage, &UILayer::Packages);
        Screen = std::make_unique<UILoadingScreen>(E);
        E.RunFrame();  // the stage takes the screen's size
    }
    void TearDown() override {
        Screen.reset();
        E.Quit();
        UILayer::Clear();
    }
    // Draws the stage over black, keeps the pixels for At() and Ink() and saves a PNG to look at.
    // It does not advance the engine's time; E.RunFrame() does that.
    void Frame(const char* name) {
        R->BeginFrame({0, 0, 0, 1});
        R->EndFrame();
        ASSERT_TRUE(R->ReadPixels(Pixels));
        R->SavePng(Dir + "/" + name + ".png");
    }
    Rgba At(int x, int y) const {
        // Rows of W pixels with four bytes each: (8, 8) starts at byte (8 * 640 + 8) * 4 = 20512.
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {Pixels[i], Pixels[i + 1], Pixels[i + 2]};
    }
    // Counts near-white pixels, with x1 and y1 excluded. All three channels must pass 160, so a
    // colour strong in one channel alone adds nothing.
    int Ink(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y).r > 160 && At(x, y).g > 160 && At(x, y).b > 160) ++n;
        return n;
    }
    platform::engine::Engine E;
    std::string Dir;
    std::unique_ptr<platform::render::Renderer2D> R;
    std::unique_ptr<UILoadingScreen> Screen;
    std::vector<uint8_t> Pixels;
};

TEST_F(UILoadingScreenTest, TheBarTheTipAndTheImagesAreDrawn) {
    Screen->SetProgress(0.25f);
    Screen->SetTip("正在进入 Entering");
    Frame("loading");
    const Rgba bg = At(8, 8);
    EXPECT_EQ(bg.r, Byte(UILoadingScreen::BackgroundColor.r));
    EXPECT_EQ(bg.b, Byte(UILoadingScreen::BackgroundColor.b));
    const Rgba image = At(W / 2, H / 2 - 72);
    EXPECT_EQ(image.r, Byte(UILoadingScreen::ImageColor.r));
    EXPECT_EQ(image.g, Byte(UILoadingScreen::ImageColor.g));
    // The bar runs from 120 to W - 120 at H - 72; a quarter of it is filled.
    const int barY = H - 72 + 9, fillEnd = 120 + (W - 240) / 4;
    // The fill ends at 120 + 400 / 4 = 220, so the samples at 217 and 223 stand clear of a blended
    // edge.
    EXPECT_GT(At(fillEnd - 3, barY).g, 180) << "filled";
    EXPECT_LT(At(fillEnd + 3, barY).g, 100) << "the rest of the bar";
    EXPECT_EQ(At(100, barY).r, bg.r) << "nothing left of the bar";
    if (R->Fonts().Ok()) {
        EXPECT_GT(Ink(120, H - 116, W - 120, H - 84), 60) << "the tip is drawn";
        EXPECT_EQ(Ink(0, 0, W, H - 120), 0) << "no text elsewhere";
    }
    Screen->SetProgress(1.4f);
    Frame("loading-full");
    EXPECT_GT(At(W - 124, barY).g, 180) << "a value past the range fills the bar";
}

TEST_F(UILoadingScreenTest, FadeOutTakesBothImagesToATenthOnTheCircularEase) {
    Screen->FadeOut(1);
    const auto image = Screen->Root()->GetChild("ProgressImg");
    const auto background = Screen->Root()->GetChild("ProgressBg");
    for (int frame = 0; frame < 10; ++frame) E.RunFrame();  // a fifth of the fade
    // At 0.2 the ease gives about 0.042, so the alpha is about 0.96. The assertion below makes
    // sure that the expected change exceeds the 0.01 tolerance; otherwise an image that had not
    // faded would pass.
    const float eased = platform::ui::Evaluate(platform::ui::Ease::CircInOut, 0.2f);
    const float alpha = 1 + (UILoadingScreen::FadedAlpha - 1) * eased;
    ASSERT_LT(alpha, 0.99f);
    EXPECT_NEAR(image->color.a, alpha, 0.01f);
    EXPECT_NEAR(background->color.a, alpha, 0.01f);
    EXPECT_EQ(image->color.r, UILoadingScreen::ImageColor.r) << "the colour itself stays";
    Frame("loading-fading");
    const float bgShown = UILoadingScreen::BackgroundColor.r * background->color.a;
    EXPECT_NEAR(At(8, 8).r, Byte(bgShown), 2);
    // The image is blended over a background that is itself already darkened, so both alphas enter
    // the sum and the tolerance is one step wider.
    EXPECT_NEAR(At(W / 2, H / 2 - 72).r,
                Byte(UILoadingScreen::ImageColor.r * image->color.a + bgShown * (1 - image->color.a)), 3);
    // Sixty frames make 1.2 s, past the fade's one second, so the alpha must have stopped at its
    // end value.
    for (int frame = 0; frame < 50; ++frame) E.RunFrame();
    EXPECT_FLOAT_EQ(image->color.a, UILoadingScreen::FadedAlpha);
    EXPECT_FLOAT_EQ(background->color.a, UILoadingScreen::FadedAlpha);
}

TEST_F(UILoadingScreenTest, TheScreenLeavesTheStageWithItsOwnerAndTakesNoPointer) {
    ASSERT_EQ(UILayer::Stage.Root().Children().size(), 1u);
    EXPECT_EQ(UILayer::Stage.HitTest({W / 2.0f, H / 2.0f}), nullptr);
    Screen.reset();
    EXPECT_TRUE(UILayer::Stage.Root().Children().empty());
}

}  // namespace
}  // namespace app
