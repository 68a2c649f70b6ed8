/*
 * Exercises the on-screen debug overlay without a window. Refresh is fed frame times and updates
 * the frame rate and the watch list; a draw pass through GUIHelper then lets the overlay draw into
 * a RecordingGui, whose recorded calls are compared. The watch list, the styles, the display
 * switch and the callbacks are static, so the fixture sets them before each test and clears them
 * afterwards. Clicks have to be scripted on the recording before its pass runs.
 */
#include "app/Debug/DebugGUI.h"

#include <gtest/gtest.h>

#include "app/Debug/Dbg.h"
#include "app/Debug/GUIHelper.h"
#include "platform/devgui/RecordingGui.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace app {
namespace {

using platform::devgui::RecordingGui;
using Kind = RecordingGui::Kind;

// Holds a real engine with one overlay component. Tests change Developer and read Restarts, which
// the installed callbacks reach through this.
class DebugGUITest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugGUI::m_dictGUI.reset();
        GUIHelper::ResetStyles();
        Dbg::ShowDbg = true;
        DebugGUI::IsWindowsDebug = [this] { return Developer; };
        DebugGUI::Restart = [this] { ++Restarts; };
        // A fixed figure keeps the memory text predictable: 123456789 / 1,000,000 shows as
        // 123.46M.
        DebugGUI::TotalAllocatedMemory = [] { return uint64_t{123456789}; };
        Overlay = &engine.CreateObject("GameInit").AddComponent<DebugGUI>();
    }
    // Two of the callbacks capture this, so they must be cleared before the fixture is destroyed
    // or they would point at a dead object.
    void TearDown() override {
        Dbg::ShowDbg = false;
        DebugGUI::IsWindowsDebug = nullptr;
        DebugGUI::Restart = nullptr;
        DebugGUI::TotalAllocatedMemory = nullptr;
        DebugGUI::m_dictGUI.reset();
        GUIHelper::ResetStyles();
    }
    // One second of 64 frames (1/64 s adds up exactly in floats).
    void MeasureOneSecond() {
        for (int i = 0; i < 64; ++i) Overlay->Refresh(1.0f / 64, 1280, 720);
    }
    // Runs one pass over the registered drawers and hands back the recording, for tests that need
    // no scripted input.
    RecordingGui Draw() {
        RecordingGui gui(1280, 720);
        GUIHelper::DrawPass(gui);
        return gui;
    }

    platform::engine::Engine engine;
    // Points to the component created through the engine, so the fixture does not delete it.
    DebugGUI* Overlay = nullptr;
    bool Developer = false;
    int Restarts = 0;
};

// An exact half goes to the even neighbour, so 59.5 shows 60 but 58.5 shows 58. The rate is
// written straight into m_FPS to avoid having to build it from frames.
TEST_F(DebugGUITest, TheFrameRateRoundsHalfToEven) {
    struct Case {
        float Fps;
        const char* Shown;
    };
    for (const Case& c : {Case{59.5f, "60"}, Case{58.5f, "58"}, Case{59.49f, "59"}, Case{0.4f, "0"}}) {
        Overlay->m_FPS = c.Fps;
        // With the debug display off, the pass yields a single label, the bare frame rate.
        Dbg::ShowDbg = false;
        const RecordingGui gui = Draw();
        const auto labels = gui.Find(Kind::Label);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->Text, c.Shown) << c.Fps;
        // Cyan at the label's height, 35 points above the bottom.
        EXPECT_EQ(labels[0]->Rect.Y, 720 - 35);
        EXPECT_EQ(labels[0]->Rect.Width, 200);
        EXPECT_EQ(labels[0]->FontSize, 30);
        EXPECT_EQ(labels[0]->Color.R, 0);
        EXPECT_EQ(labels[0]->Color.G, 1);
        EXPECT_EQ(labels[0]->Color.B, 1);
    }
}

// After 63 frames only 63/64 of a second has passed, so the list still holds just the Hero: watch.
// The 64th frame fills the second and adds the three measured entries after it.
TEST_F(DebugGUITest, TheRefreshWritesFrameRateMemoryAndResolution) {
    Dbg::AddGUIWatch("Hero:", "Warden");
    for (int i = 0; i < 63; ++i) Overlay->Refresh(1.0f / 64, 1280, 720);
    EXPECT_EQ(DebugGUI::m_dictGUI->size(), 1u);  // not before the second is full
    Overlay->Refresh(1.0f / 64, 1280, 720);
    ASSERT_TRUE(DebugGUI::m_dictGUI.has_value());
    const DebugGUI::WatchList expected = {
        {"Hero:", "Warden"}, {"FPS:", "64"}, {"MEM:", "123.46M"}, {"REZ:", "1280x720"}};
    EXPECT_EQ(*DebugGUI::m_dictGUI, expected);
    // Both counters start again from zero, so the next second is measured on its own.
    EXPECT_EQ(Overlay->m_FrameUpdate, 0);
    EXPECT_EQ(Overlay->m_UpdateShowDeltaTime, 0);
}

// A key keeps the position of its first use, and later writes replace only the value. That applies
// to the overlay's own entries too: FPS: was added by hand as 99, so the measured 64 lands in that
// third place.
TEST_F(DebugGUITest, WatchesAreListedUpwardsInFirstAddedOrder) {
    Dbg::AddGUIWatch("B:", "1");
    Dbg::AddGUIWatch("A:", "2");
    Dbg::AddGUIWatch("FPS:", "99");
    Dbg::AddGUIWatch("B:", "3");  // keeps its place
    MeasureOneSecond();  // overwrites the FPS: watch
    const RecordingGui gui = Draw();
    const auto labels = gui.Find(Kind::Label);
    // Three watched keys plus MEM: and REZ: make five, so the bare frame-rate label is not drawn
    // while the list is shown.
    ASSERT_EQ(labels.size(), 5u);
    const char* texts[] = {"B:3", "A:2", "FPS:64", "MEM:123.46M", "REZ:1280x720"};
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->Text, texts[i]);
        EXPECT_EQ(labels[i]->Rect.X, 10);
        // The first line is at 720 - 140 = 580 and each next one 35 points higher, so the fifth is
        // at 440.
        EXPECT_EQ(labels[i]->Rect.Y, 720 - 140 - 35 * static_cast<float>(i));
        EXPECT_EQ(labels[i]->Rect.Width, 500);
    }
}

TEST_F(DebugGUITest, RestartNeedsTheDeveloperSwitch) {
    Dbg::AddGUIWatch("A:", "1");
    EXPECT_EQ(Draw().FindText("Restart"), nullptr);
    Developer = true;
    RecordingGui gui(1280, 720);
    // The click is queued by caption and takes effect when the button is drawn in the pass below.
    gui.Click("Restart");
    GUIHelper::DrawPass(gui);
    const RecordingGui::Call* button = gui.FindText("Restart");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Rect.Y, 720 - 105);
    EXPECT_EQ(button->Rect.Width, 150);
    EXPECT_EQ(button->Rect.Height, 40);
    EXPECT_EQ(Restarts, 1);
    // With the debug display off there is only the frame rate, whatever the switch.
    Dbg::ShowDbg = false;
    EXPECT_EQ(Draw().Calls().size(), 1u);
}

// Green text shares one style whose size follows the height passed in: 30, then 20, and 20 remains
// afterwards. Each recorded label keeps the size it was drawn with. The small style ignores the
// height of 50 and stays at 14.
TEST_F(DebugGUITest, SharedStylesTakeTheLastLabelsHeight) {
    RecordingGui gui(1280, 720);
    GUIHelper::DrawPass(gui);  // sets the pass for the calls below
    struct Probe final : IGuiDrawer {
        void OnGUI() override {
            GUIHelper::GUIString("a", 0, 0, 100, 30, EGUIStyle::Green);
            GUIHelper::GUIString("b", 0, 0, 100, 20, EGUIStyle::Green);
            GUIHelper::GUIString("c", 0, 0, 100, 50, EGUIStyle::Small);
        }
    } probe;
    // The overlay is taken out so that the second pass records the probe's three labels and
    // nothing else.
    GUIHelper::RemoveDrawer(Overlay);
    GUIHelper::AddDrawer(&probe);
    RecordingGui second(1280, 720);
    GUIHelper::DrawPass(second);
    // The probe is a local object, so it has to be unregistered before this test returns.
    GUIHelper::RemoveDrawer(&probe);
    const auto labels = second.Find(Kind::Label);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->FontSize, 30);
    EXPECT_EQ(labels[1]->FontSize, 20);
    EXPECT_EQ(GUIHelper::GreenStyle().FontSize, 20);
    EXPECT_EQ(labels[2]->FontSize, 14);  // white, unchanged
    EXPECT_EQ(labels[2]->Color.R, 1);
}

// Trailing zeros are dropped, so zero bytes read "0M". Halves go to even, 12.25 becoming 12.2, and
// -0.01 comes out as "0" without a minus sign.
TEST(DebugGUIText, MemoryAndRounding) {
    EXPECT_EQ(DebugGUI::MemoryText(123456789), "123.46M");
    EXPECT_EQ(DebugGUI::MemoryText(0), "0M");
    EXPECT_EQ(GUIHelper::RoundedText(2.5, 0), "2");
    EXPECT_EQ(GUIHelper::RoundedText(12.25, 1), "12.2");
    EXPECT_EQ(GUIHelper::RoundedText(-0.01, 1), "0");
}

}  // namespace
}  // namespace app
