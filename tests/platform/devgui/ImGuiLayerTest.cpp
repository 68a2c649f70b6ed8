// The ImGui pass drawn into an offscreen frame: labels in their colour, buttons, a field, all
// after what the frame already holds.
#include "platform/devgui/ImGuiLayer.h"

#include <gtest/gtest.h>

#include "platform/devgui/RecordingGui.h"
#include "platform/render/Renderer2D.h"

namespace platform::devgui {
namespace {

// The frame size is also the row stride that the pixel arithmetic below relies on.
constexpr int W = 320;
constexpr int H = 240;

struct Pixels {
    std::vector<uint8_t> Rgba;
    // Pixels in the box whose channel is above 180.
    int Bright(int x0, int y0, int x1, int y1, int channel) const {
        int count = 0;
        // The right and bottom edges are exclusive. There is no bounds check, so a box must lie
        // within the frame.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) count += Rgba[static_cast<size_t>((y * W + x) * 4 + channel)] > 180;
        return count;
    }
};

// The renderer draws offscreen, and the layer is created on top of it. Draw runs one complete
// frame and hands back its pixels for the tests to count.
class ImGuiLayerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        Renderer = render::Renderer2D::CreateOffscreen(W, H, "", error);
        ASSERT_NE(Renderer, nullptr) << error;
        Layer = ImGuiLayer::Create(*Renderer, nullptr, error);
        ASSERT_NE(Layer, nullptr) << error;
    }
    Pixels Draw(const std::function<void(ImmediateGui&)>& draw) {
        Renderer->BeginFrame({0, 0, 0.3f, 1});
        // The background's blue of 80 stays below the 180 that Bright asks for, so an empty area
        // counts as zero in any colour channel.
        Renderer->FillRect(0, 0, W, H, {0, 0, 80, 255});
        // The layer draws between the fill and EndFrame; a fill placed after it would cover the
        // widgets.
        Layer->Frame(1.0f / 60, draw);
        Renderer->EndFrame();
        Pixels p;
        EXPECT_TRUE(Renderer->ReadPixels(p.Rgba));
        return p;
    }
    // Members are destroyed in reverse order, so the layer goes before the renderer it was created
    // from.
    std::unique_ptr<render::Renderer2D> Renderer;
    std::unique_ptr<ImGuiLayer> Layer;
};

TEST_F(ImGuiLayerTest, LabelsAreDrawnInTheirColourInsideTheirRectangle) {
    const Pixels p = Draw([](ImmediateGui& gui) {
        // The rectangle spans x 10 to 210 and y 205 to 235, the same box that is counted below.
        gui.Label("FPS:60", {10, H - 35, 200, 30}, {0, 1, 1, 1}, 30);
        gui.Label("中文", {10, 10, 100, 30}, {0, 1, 0, 1}, 24);
    });
    // Cyan: green and blue bright, red not.
    EXPECT_GT(p.Bright(10, H - 35, 210, H - 5, 1), 40);
    EXPECT_GT(p.Bright(10, H - 35, 210, H - 5, 2), 40);
    // Exactly zero can be asked for, since neither the cyan text nor the background has any red.
    EXPECT_EQ(p.Bright(10, H - 35, 210, H - 5, 0), 0);
    // The Chinese glyphs are in the atlas.
    EXPECT_GT(p.Bright(10, 10, 110, 40, 1), 30);
    // Nothing outside the rectangles.
    EXPECT_EQ(p.Bright(220, 40, W, H - 40, 1), 0);
}

TEST_F(ImGuiLayerTest, ButtonsAndFieldsAreDrawnWhereAsked) {
    // A frame without widgets is the baseline. Both frames share the background, so a differing
    // pixel comes from a widget, whatever colours the style uses.
    const Pixels before = Draw([](ImmediateGui&) {});
    const Pixels p = Draw([](ImmediateGui& gui) {
        // Without input the button reports no click and the field returns the text it was given.
        EXPECT_FALSE(gui.Button("GO", {10, 100, 120, 30}));
        EXPECT_EQ(gui.TextField({130, 150, 60, 20}, "607"), "607");
        EXPECT_EQ(gui.ScreenHeight(), H);
    });
    // Counts differing colour channels, not pixels: one pixel can add up to three. Alpha is left
    // out.
    auto differs = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) {
                    const size_t i = static_cast<size_t>((y * W + x) * 4 + c);
                    count += before.Rgba[i] != p.Rgba[i];
                }
        return count;
    };
    // The box is the button's rectangle drawn in by two pixels on each side, 116 by 26, or 9048
    // channels; more than 1000 must have changed.
    EXPECT_GT(differs(12, 102, 128, 128), 1000);  // the button's face
    EXPECT_GT(differs(132, 152, 188, 168), 500);  // the field's frame
    // This area lies to the right of and above both widgets, so a change here would mean drawing
    // outside their rectangles.
    EXPECT_EQ(differs(200, 0, W, 90), 0);
}

TEST(RecordingGuiTest, RecordsCallsAndPlaysArrangedInput) {
    RecordingGui gui(100, 50);
    gui.Click("GO");
    // The 20 matches the y of the field's rectangle below, which is how the arranged text finds
    // its field.
    gui.Type(20, "42");
    gui.Label("a", {1, 2, 3, 4}, {0, 1, 0, 1}, 30);
    EXPECT_TRUE(gui.Button("GO", {0, 0, 10, 10}));
    EXPECT_FALSE(gui.Button("GO", {0, 0, 10, 10}));  // one click only
    EXPECT_EQ(gui.TextField({0, 20, 10, 10}, "7"), "42");
    // The arranged text is used up by the first call; after that the field returns what it was
    // passed.
    EXPECT_EQ(gui.TextField({0, 20, 10, 10}, "7"), "7");
    // One label, two buttons and two fields. Click and Type arrange input and are not recorded,
    // while the button that was not clicked is.
    ASSERT_EQ(gui.Calls().size(), 5u);
    EXPECT_EQ(gui.Find(RecordingGui::Kind::Button).size(), 2u);
    EXPECT_EQ(gui.FindText("a")->FontSize, 30);
}

}  // namespace
}  // namespace platform::devgui
