// The stage drawn through the offscreen renderer: a hit-point bar at its fill and a label with a
// Chinese and a Latin string, read back as pixels.
#include "platform/ui/UIRenderPass.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace platform::ui {
namespace {

// Channels are held as int rather than uint8_t, which GoogleTest would print as characters when a
// check fails.
struct Rgba {
    int r, g, b, a;
};

// The stage is as large as the offscreen target, so one stage unit is one pixel and the tests can
// use layout numbers as pixel coordinates. Each test writes to a folder with its own name, so
// tests don't overwrite each other's pictures.
class UIRenderPassTest : public ::testing::Test {
protected:
    static constexpr int W = 320, H = 180;
    void SetUp() override {
        Dir = (std::filesystem::temp_directory_path() /
               ("ui_render_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                  .string();
        std::filesystem::create_directories(Dir);
        std::string error;
        R = render::Renderer2D::CreateOffscreen(W, H, Dir, error);
        // A fatal failure in SetUp keeps the test body from running, so the bodies use R without
        // checking it.
        ASSERT_NE(R, nullptr) << error;
        Stage.SetSize({W, H});
        UIRenderPass::Install(*R, Stage, &Packages);
    }
    // Draws one frame over opaque black, so an untouched pixel reads 0. The stage isn't named
    // here: the pass installed in SetUp draws it in the course of the frame. The picture is
    // overwritten by each call, so the last frame is the one left on disk.
    void Frame() {
        R->BeginFrame({0, 0, 0, 1});
        R->EndFrame();
        ASSERT_TRUE(R->ReadPixels(Pixels));
        R->SavePng(Dir + "/frame.png");
    }
    // Rows run from the top, four bytes to a pixel: (10, 30) starts at byte (30 * 320 + 10) * 4 =
    // 38440. Nothing checks the range, so callers must stay inside W x H and call Frame() first.
    Rgba At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {Pixels[i], Pixels[i + 1], Pixels[i + 2], Pixels[i + 3]};
    }
    // Pixels brighter than the background in the box.
    int Ink(int x0, int y0, int x1, int y1) const {
        // The right and bottom limits are excluded. Only red and green are tested, and faint edge
        // pixels of a glyph, at 128 or below, don't count.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y).r > 128 && At(x, y).g > 128) ++n;
        return n;
    }
    std::string Dir;
    std::unique_ptr<render::Renderer2D> R;
    UIStage Stage;
    UIPackages Packages;
    std::vector<uint8_t> Pixels;
};

TEST_F(UIRenderPassTest, TheHitPointBarIsDrawnAtItsFill) {
    ASSERT_NE(Packages.AddPackage("Hud", R"({"components": {"Hud": {"size": [320, 180], "children": [
        {"type": "progress", "name": "hp", "position": [20, 20], "size": [200, 20], "color": "#402020",
         "barColor": "#e04040", "value": 30, "max": 100}]}}})"),
              nullptr);
    UIObjectPtr hud = Packages.CreateObject("Hud", "Hud");
    Stage.AddChild(hud);
    struct Case {
        float Value;
        int FilledTo;  // the first x of the background
    };
    // The bar starts at x 20 and is 200 wide, so its fill ends at 20 + 200 * value / 100: 80 for
    // 30, 170 for 75 and 20 for 0. Samples are taken two pixels to either side of that edge, at
    // half the bar's height.
    for (const Case c : {Case{30, 80}, Case{75, 170}, Case{0, 20}}) {
        hud->GetChild("hp")->Value = c.Value;
        Frame();
        // At value 0 there is no filled part, and the sample would land left of the bar.
        if (c.FilledTo > 20) {
            const Rgba filled = At(c.FilledTo - 2, 30);
            EXPECT_EQ(filled.r, 0xe0) << c.Value;
            EXPECT_EQ(filled.g, 0x40) << c.Value;
        }
        const Rgba rest = At(c.FilledTo + 2, 30);
        EXPECT_EQ(rest.r, 0x40) << c.Value;
        EXPECT_EQ(rest.g, 0x20) << c.Value;
        EXPECT_EQ(At(10, 30).r, 0) << "nothing left of the bar";
        EXPECT_EQ(At(100, 45).r, 0) << "nothing below it";
    }
}

TEST_F(UIRenderPassTest, ALabelShowsAChineseAndALatinString) {
    // Without a font there are no glyphs to measure or draw, so the test is skipped instead of
    // failing.
    if (!R->Fonts().Ok()) GTEST_SKIP() << "no font installed";
    auto label = std::make_shared<UIObject>(UIKind::Text, "label");
    label->SetPosition({10, 60});
    label->SetSize({300, 60});
    label->FontSize = 32;
    label->Text = "中文 Latin";
    label->TextColor = {1, 1, 1, 1};
    Stage.AddChild(label);
    Frame();
    const float chinese = R->Fonts().Measure("中文", 32).x;
    const float whole = R->Fonts().Measure("中文 Latin", 32).x;
    // The measured width decides where the boxes below are split; a width near zero would leave
    // the first one almost empty.
    ASSERT_GT(chinese, 20);
    // Text starts at the label's x of 10, so the Latin part begins that much further right than
    // the measured width. The few pixels added in the checks below allow for rounding and glyph
    // edges.
    const int split = 10 + static_cast<int>(chinese);
    EXPECT_GT(Ink(10, 60, split, 120), 40) << "the Chinese glyphs are drawn";
    EXPECT_GT(Ink(split + 4, 60, 10 + static_cast<int>(whole) + 1, 120), 40) << "the Latin glyphs are drawn";
    EXPECT_EQ(Ink(10 + static_cast<int>(whole) + 4, 60, W, 120), 0) << "nothing past the text";
    EXPECT_EQ(Ink(0, 0, W, 55), 0) << "nothing above the label";
}

TEST_F(UIRenderPassTest, HiddenObjectsAndAlphaAreRespected) {
    auto panel = std::make_shared<UIObject>(UIKind::Image, "panel");
    panel->SetSize({100, 100});
    panel->color = {1, 1, 1, 1};
    panel->Alpha = 0.5f;
    Stage.AddChild(panel);
    auto hidden = std::make_shared<UIObject>(UIKind::Image, "hidden");
    hidden->SetPosition({150, 0});
    hidden->SetSize({50, 50});
    hidden->Visible = false;
    Stage.AddChild(hidden);
    Frame();
    // Half of 255 is 127.5, so the tolerance covers rounding either way. The second probe lies
    // inside the hidden object, which starts at x 150, and clear of the panel, which ends at 100.
    EXPECT_NEAR(At(50, 50).r, 128, 2) << "white at half alpha over black";
    EXPECT_EQ(At(170, 20).r, 0);
}

}  // namespace
}  // namespace platform::ui
