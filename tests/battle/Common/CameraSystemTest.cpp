/*
 * Tests the battle camera: it follows the hero, eases its size towards the wanted one, publishes
 * the screen bounds and adds a shake that dies down. Each test boots a battle, changes the hero,
 * the clock or the camera, runs frames and reads the camera back. The helper's camera and shake
 * are static state shared between tests, which is why the fixture resets the shake.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/Game/XGameSetting.h"
#include "app/Utility/CameraHelper.h"
#include "battle/Common/BattleCamera.h"
#include "platform/engine/Camera.h"
#include "platform/engine/EngineLog.h"
#include "tests/battle/BootedBattle.h"

using namespace battle;
using platform::ecs::EntityTransform;
using platform::engine::Camera;
using platform::engine::float4;

namespace {

struct CameraBattle : test::BootedBattle {
    Camera* Cam = nullptr;
    CameraBattle() {
        Cam = app::CameraHelper::MainCamera();  // the scene load made it
        // An earlier test may have left a shake running or its direction turned; the expected
        // offsets hold only from this starting state.
        app::CameraHelper::StopShake();
        app::CameraHelper::_shakeDir = 1;
    }
};

TEST(CameraSystemTest, TheBattleGetsOneMainCameraAndItFollowsTheHero) {
    platform::engine::LogCapture log;
    CameraBattle b;
    ASSERT_NE(b.Cam, nullptr);
    EXPECT_EQ(b.W.Engine.ObjectCount(), 1u);
    EXPECT_EQ(&BattleCamera::EnsureMainCamera(b.W.Engine), b.Cam);  // made once
    EXPECT_EQ(b.W.Engine.ObjectCount(), 1u);
    EXPECT_EQ(app::CameraHelper::MainCamera(), b.Cam);
    EXPECT_EQ(b.Cam->GetTransform().Position(), (platform::engine::float3{0, 0, -10}));
    EXPECT_EQ(b.Cam->OrthographicSize, 10);

    b.Boot();
    b.World().GetComponent<EntityTransform>(b.Hero).Position = {3, -2, 0.5f};
    b.Global().SetCameraFov(12);
    b.Global().SetInPause(true);  // the camera does not stop for a pause
    b.Frames(1);
    // Only x and y follow the hero; the camera keeps its own z of -10.
    EXPECT_EQ(b.Cam->GetTransform().Position(), (platform::engine::float3{3, -2, -10}));
    // Each frame closes a share of the gap equal to frame time x 0.5: 0.01 of the 2 units here, so
    // 10.02.
    const float size = 10 + (12 - 10) * (0.02f * 0.5f);
    EXPECT_FLOAT_EQ(b.Cam->OrthographicSize, size);
    // 1280 x 720: half width = size x 16 / 9.
    const float4 bound = b.Global().ScreenBound();
    // The bounds are left, bottom, right and top, taken around the camera's position.
    EXPECT_FLOAT_EQ(bound.x, 3 - size * 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(bound.y, -2 - size);
    EXPECT_FLOAT_EQ(bound.z, 3 + size * 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(bound.w, -2 + size);

    // 2 s x 0.5 gives a share of 1, which is the whole gap.
    b.W.Clock.SetFrameStep(2.0);  // a long frame sets the size at once
    b.Frames(1);
    EXPECT_EQ(b.Cam->OrthographicSize, 12);
}

TEST(CameraSystemTest, WithoutACameraNothingMovesAndNothingIsOnScreen) {
    platform::engine::LogCapture log;
    CameraBattle b;
    b.Boot();
    b.W.Engine.Destroy(&b.Cam->Object());
    b.W.Engine.RunFrame();  // the engine finishes the destruction
    EXPECT_EQ(app::CameraHelper::MainCamera(), nullptr);
    const float4 before = b.Global().ScreenBound();
    b.Frames(2);
    // With no camera the bounds keep their last value and are not cleared.
    EXPECT_EQ(b.Global().ScreenBound(), before);
    EXPECT_FALSE(app::CameraHelper::IsInScreen({0, 0, 0}, 0, 0, 1));
    EXPECT_FALSE(app::CameraHelper::CheckCanShake({0, 0, 0}));
    EXPECT_EQ(app::CameraHelper::GetMouseWorldPos({1, 2, 3}), (platform::engine::float3{0, 0, 0}));
    EXPECT_TRUE(log.Contains(platform::engine::LogLevel::Error, "GetMouseWorldPos Error, camera is null"));
}

TEST(CameraSystemTest, TheShakeRunsDownOverFramesInTheFourDirections) {
    platform::engine::LogCapture log;
    CameraBattle b;
    b.Boot();
    app::XGameSetting::CameraShake = true;
    app::CameraHelper::ShakeRandomCircle(0.5f, 0.25f, {0, 0, 0});
    // The setting is needed only to start a shake; the one already running goes on without it.
    app::XGameSetting::CameraShake = false;
    b.W.Clock.SetFrameStep(0.125);
    // The offset is strength x time left / duration: after 0.125 s it is 0.25 x 0.375 / 0.5 =
    // 0.1875, then 0.125, 0.0625 and 0. The signs change from frame to frame with the direction.
    const float offsets[][2] = {{0.1875f, 0.1875f}, {0.125f, -0.125f}, {-0.0625f, 0.0625f}, {0, 0}};
    for (const auto& o : offsets) {
        b.Frames(1);
        EXPECT_FLOAT_EQ(b.Cam->GetTransform().Position().x, o[0]);
        EXPECT_FLOAT_EQ(b.Cam->GetTransform().Position().y, o[1]);
    }
    platform::engine::float3 p{0, 0, 0};
    EXPECT_FALSE(app::CameraHelper::CalcCameraShakePos(p, 0.125f));
    EXPECT_EQ(app::CameraHelper::_shakeDir, 1);  // the next shake starts along (1, 1)
}

}  // namespace
