/*
 * Loads a battle overlay from a registered template and checks that it becomes the process-wide
 * Instance, that a pause hides its images or root, and that Instance empties when the overlay is
 * destroyed. The engine is new for each test, but the instance, the touch listeners and the pause
 * flag are statics, so the fixture resets them before and after. Tests change a flag or destroy an
 * object, run a frame, and then look at the result.
 */
#include "app/BattleUI/BattleUI.h"

#include <gtest/gtest.h>

#include "Overlay.h"
#include "app/BattleUI/PcBattleUI.h"
#include "app/Resource/XResource.h"
#include "platform/engine/EngineLog.h"

namespace {

using app::BattleUI;
using app::XPlatform;
using battle::UIDataTransfer;

class BattleUITest : public ::testing::Test {
protected:
    void SetUp() override {
        app::test::ResetInputStatics(XPlatform::EPlatform::Android);
        // The singleton is cleared before Init, so nothing set up for an earlier test's engine is
        // still in place when this E is handed over.
        app::XResource::_inst = nullptr;
        app::XResource::Init(E);
    }
    void TearDown() override {
        // Runs while E and its objects still exist, since the fixture's members are destroyed only
        // after TearDown; the listener list is emptied before its sticks go.
        app::test::ResetInputStatics(static_cast<XPlatform::EPlatform>(0));
        app::XResource::_inst = nullptr;
    }
    // The returned parts belong to the template, not to the overlay that Load copies from it, so
    // tests reach the live stick through Instance.
    app::test::OverlayParts RegisterTemplate() {
        return app::test::BuildOverlay(E, E.Templates().Create(BattleUI::TemplatePath, "MissionCanvas"));
    }
    platform::engine::Engine E;
};

TEST_F(BattleUITest, LoadMakesTheTopLevelOverlayAndItsStickListens) {
    RegisterTemplate();
    BattleUI::Load();
    BattleUI* overlay = BattleUI::Instance.Get();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->Object().Name(), "BattleUI");
    EXPECT_EQ(overlay->Object().GetTransform().Parent(), nullptr);
    EXPECT_FALSE(overlay->Object().IsTemplate());
    auto* mobile = dynamic_cast<app::MobileBattleUI*>(overlay);
    ASSERT_NE(mobile, nullptr);
    app::VirtualMoveJoystick* stick = mobile->moveJoystick.Get();
    ASSERT_NE(stick, nullptr);
    EXPECT_EQ(&stick->Object().GetTransform().Root(), &overlay->Object().GetTransform());  // the copy's own stick
    // Exactly one entry: the template's own stick has not registered, only the copy's.
    EXPECT_EQ(app::TouchMgr::BeganTouch, (std::vector<app::ITouchX*>{stick}));
    EXPECT_EQ(&stick->Bg->Object().GetTransform().Root(), &overlay->Object().GetTransform());
}

TEST_F(BattleUITest, PausingHidesTheStickImagesUntilTheFrameAfterThePauseEnds) {
    RegisterTemplate();
    BattleUI::Load();
    auto* mobile = dynamic_cast<app::MobileBattleUI*>(BattleUI::Instance.Get());
    ASSERT_NE(mobile, nullptr);
    platform::engine::SceneObject& bg = mobile->moveJoystick->Bg->Object();
    platform::engine::SceneObject& fore = mobile->moveJoystick->Fore->Object();
    E.RunFrame();
    EXPECT_TRUE(bg.ActiveSelf());
    UIDataTransfer::InPause = true;
    E.RunFrame();
    EXPECT_FALSE(bg.ActiveSelf());
    EXPECT_FALSE(fore.ActiveSelf());
    UIDataTransfer::InPause = false;
    // Clearing the flag shows nothing by itself; the images return in the next RunFrame.
    EXPECT_FALSE(bg.ActiveSelf());
    E.RunFrame();
    EXPECT_TRUE(bg.ActiveSelf());
    EXPECT_TRUE(fore.ActiveSelf());
}

TEST_F(BattleUITest, TheDesktopOverlayHidesItsRoot) {
    platform::engine::SceneObject& object = E.CreateObject("PcCanvas");
    platform::engine::SceneObject& root = E.CreateObject("root", &object.GetTransform());
    auto& pc = object.AddComponent<app::PcBattleUI>();
    pc.root = platform::engine::RefTo(&root);
    UIDataTransfer::InPause = true;
    E.RunFrame();
    EXPECT_FALSE(root.ActiveSelf());
    UIDataTransfer::InPause = false;
    E.RunFrame();
    EXPECT_TRUE(root.ActiveSelf());
}

TEST_F(BattleUITest, TheInstanceGoesWithTheOverlay) {
    RegisterTemplate();
    BattleUI::Load();
    ASSERT_TRUE(BattleUI::Instance);
    E.Destroy(&BattleUI::Instance->Object());
    E.RunFrame();
    EXPECT_FALSE(BattleUI::Instance);
}

TEST_F(BattleUITest, AMissingTemplateOrOverlayIsLoggedAndLoadsNothing) {
    platform::engine::LogCapture log;
    BattleUI::Load();
    EXPECT_FALSE(BattleUI::Instance);
    // This template exists but carries no overlay component, so the second Load fails at a later
    // step than the first and logs a different error.
    E.Templates().Create(BattleUI::TemplatePath, "Empty");
    BattleUI::Load();
    EXPECT_FALSE(BattleUI::Instance);
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "BattleUI.Load: no template UIBattle/MissionCanvas.prefab"));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "has no MobileBattleUI"));
}

}  // namespace
