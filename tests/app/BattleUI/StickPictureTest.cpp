// The demo's battle overlay on screen: the move stick of "UIBattle/MissionCanvas.prefab" drawn by
// the software renderer over black, with the mouse as the finger. Read back pixel by pixel and
// saved as a PNG for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Overlay.h"
#include "app/BattleUI/MissionCanvas.h"
#include "app/Resource/XResource.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/ScenePass.h"

namespace {

using app::MissionCanvas;
using app::VirtualMoveJoystick;
using app::XPlatform;
using platform::engine::MouseButton;

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult Near(Rgb got, Rgb want, int slack = 4) {
    if (std::abs(got.r - want.r) <= slack && std::abs(got.g - want.g) <= slack && std::abs(got.b - want.b) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

// A colour drawn at half alpha over what is below, as a shown stick is.
Rgb Half(platform::engine::Color c, Rgb below) {
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    auto mix = [](float top, int under) { return static_cast<int>(top * 255.0f * 0.5f + static_cast<float>(under) * 0.5f + 0.5f); };
    return {mix(c.r, below.r), mix(c.g, below.g), mix(c.b, below.b)};
}

class StickPictureTest : public ::testing::Test {
protected:
    static constexpr int W = 1280, H = 720;

    void SetUp() override {
        app::test::ResetInputStatics(XPlatform::EPlatform::Standalone);
        app::XResource::_inst = nullptr;
        app::XResource::Init(E);
        MissionCanvas::Register(E.Templates());
        app::TouchMgr::Init(E);
        Dir = (std::filesystem::temp_directory_path() / ("stick_picture_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(Dir);
        std::string error;
        R = platform::render::Renderer2D::CreateOffscreen(W, H, Dir, error);
        ASSERT_NE(R, nullptr) << error;
        Pass = std::make_unique<platform::render::ScenePass>(E);
        app::BattleUI::Load();
        ASSERT_TRUE(app::BattleUI::Instance);
    }
    void TearDown() override {
        Pass.reset();
        R.reset();
        app::test::ResetInputStatics(static_cast<XPlatform::EPlatform>(0));
        app::XResource::_inst = nullptr;
    }

    // A frame of the engine, then a picture of it.
    void Frame() {
        E.RunFrame();
        R->BeginFrame({0, 0, 0, 1});
        Pass->Draw(*R, nullptr, 0);
        R->EndFrame();
        ASSERT_TRUE(R->ReadPixels(Pixels));
    }
    // Screen pixels from the bottom left, as the input and the overlay count them.
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(H - 1 - y) * W + static_cast<size_t>(x)) * 4;
        return {Pixels[i], Pixels[i + 1], Pixels[i + 2]};
    }
    void Mouse(float x, float y, bool down) {
        E.Input().SetMousePosition({x, y, 0});
        E.Input().SetMouseButton(MouseButton::Left, down);
    }

    platform::engine::Engine E;
    std::string Dir;
    std::unique_ptr<platform::render::Renderer2D> R;
    std::unique_ptr<platform::render::ScenePass> Pass;
    std::vector<uint8_t> Pixels;
};

const Rgb Black{0, 0, 0};
const int RestX = static_cast<int>(MissionCanvas::AreaX), RestY = static_cast<int>(MissionCanvas::AreaY);

TEST_F(StickPictureTest, HiddenByDefaultShownAtHalfAlphaWhenTheSettingSaysSo) {
    Frame();
    EXPECT_TRUE(Near(At(RestX, RestY), Black)) << "the stick starts hidden";
    EXPECT_TRUE(Near(At(RestX + 35, RestY), Black));

    app::XGameSetting::ShowJoystick = true;
    Frame();
    const Rgb base = Half(MissionCanvas::BaseColor, Black);
    EXPECT_TRUE(Near(At(RestX + 35, RestY), base)) << "the base around the knob";
    EXPECT_TRUE(Near(At(RestX - 35, RestY - 35), base));
    EXPECT_TRUE(Near(At(RestX, RestY), Half(MissionCanvas::KnobColor, base))) << "the knob over the base";
    EXPECT_TRUE(Near(At(RestX + 55, RestY), Black)) << "nothing beyond the base";
    EXPECT_TRUE(R->SavePng(Dir + "/shown.png"));

    app::XGameSetting::ShowJoystick = false;
    Frame();
    EXPECT_TRUE(Near(At(RestX, RestY), Black));
}

// Shown from the first frame on, the stick has the template's own look.
TEST_F(StickPictureTest, ShownFromTheStartTheStickHasItsHalfAlphaAtOnce) {
    app::XGameSetting::ShowJoystick = true;
    Frame();
    EXPECT_TRUE(Near(At(RestX + 35, RestY), Half(MissionCanvas::BaseColor, Black)));
}

// The base jumps to where the mouse went down, the knob follows the drag and stops 50 pixels from
// the base, and pausing the battle hides both.
TEST_F(StickPictureTest, TheBaseJumpsToThePressAndTheKnobFollowsTheDrag) {
    app::XGameSetting::ShowJoystick = true;
    Frame();
    Mouse(400, 300, true);
    Frame();  // the press
    Frame();  // the first held frame: the base jumps to the finger
    Mouse(480, 300, true);
    Frame();
    EXPECT_EQ(VirtualMoveJoystick::Mode, battle::EMoveJoyMode::Walk);
    EXPECT_FLOAT_EQ(VirtualMoveJoystick::Direction.x, 1);
    EXPECT_TRUE(R->SavePng(Dir + "/dragged.png"));

    const Rgb base = Half(MissionCanvas::BaseColor, Black);
    const Rgb knob = Half(MissionCanvas::KnobColor, Black);
    EXPECT_TRUE(Near(At(RestX, RestY), Black)) << "the base left its rest";
    EXPECT_TRUE(Near(At(400, 300), base)) << "the base under the press";
    EXPECT_TRUE(Near(At(400, 340), base));
    EXPECT_TRUE(Near(At(445, 300), Half(MissionCanvas::KnobColor, base))) << "the knob's inner half over the base";
    EXPECT_TRUE(Near(At(465, 300), knob)) << "its outer half beyond it";
    EXPECT_TRUE(Near(At(475, 300), Black)) << "the knob stops 50 from the base, short of the mouse";

    battle::UIDataTransfer::InPause = true;
    Frame();
    EXPECT_TRUE(Near(At(400, 300), Black)) << "paused: the stick is hidden";
    EXPECT_TRUE(Near(At(465, 300), Black));
}

}  // namespace
