/*
 * Checks screen and world conversion, the on-screen tests and the shake timer against a camera
 * whose numbers can be worked out by hand. The 100 x 50 pixels cover 20 x 10 world units, so one
 * unit is 5 pixels. Shake state and the shake setting are static, so CameraScene resets them when
 * it is made and turns the setting off when it goes.
 */
#include <gtest/gtest.h>

#include "app/Game/XGameSetting.h"
#include "app/Utility/CameraHelper.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"

using app::CameraHelper;
using platform::engine::float3;

namespace {

// A 100 x 50 screen seen by a camera of size 5 at the origin: x in [-10, 10], y in [-5, 5].
struct CameraScene {
    platform::engine::Engine Engine{{60, 100, 50, false}};
    platform::engine::Camera* Cam;
    CameraScene() {
        auto& o = Engine.CreateObject("Main Camera");
        // At z -10 the camera is 10 units from the plane z = 0, which is why depth reads 10 in the
        // conversions.
        o.GetTransform().SetPosition({0, 0, -10});
        Cam = &o.AddComponent<platform::engine::Camera>();
        Cam->OrthographicSize = 5;
        Cam->Main = true;
        CameraHelper::StopShake();
        app::XGameSetting::CameraShake = true;
    }
    ~CameraScene() { app::XGameSetting::CameraShake = false; }
};

TEST(CameraHelperTest, ScreenPointsAreBottomLeftPixels) {
    CameraScene s;
    EXPECT_EQ(CameraHelper::MainCamera(), s.Cam);
    EXPECT_EQ(s.Cam->WorldToScreenPoint({-10, -5, 0}), (float3{0, 0, 10}));
    EXPECT_EQ(s.Cam->WorldToScreenPoint({10, 5, 0}), (float3{100, 50, 10}));
    // The centre pixel at depth 3 lies at z -10 + 3 = -7.
    EXPECT_EQ(s.Cam->ScreenToWorldPoint({50, 25, 3}), (float3{0, 0, -7}));
    // The given z of 99 plays no part in the result: z is -10 + 5 = -5.
    EXPECT_EQ(CameraHelper::GetMouseWorldPos({100, 0, 99}), (float3{10, -5, -5}));  // size 5 in front
}

TEST(CameraHelperTest, IsInScreenIsStrictAndTheShakeBoundsAreWidened) {
    CameraScene s;
    EXPECT_TRUE(CameraHelper::IsInScreen({0, 0, 0}, 0, 0, 1));
    EXPECT_FALSE(CameraHelper::IsInScreen({-10, 0, 0}, 0, 0, 1));  // exactly on the edge
    EXPECT_FALSE(CameraHelper::IsInScreen({8, 0, 0}, 10, 0, 1));   // 90 + 10 pixels is not inside
    // x 7.8 is pixel (7.8 + 10) * 5 = 89, and 89 + 10 = 99 is still below 100.
    EXPECT_TRUE(CameraHelper::IsInScreen({7.8f, 0, 0}, 10, 0, 1));
    // A tenth beyond the left: pixel -10 is on the widened edge; a fifth beyond the right.
    EXPECT_FALSE(CameraHelper::CheckCanShake({-12.1f, 0, 0}));
    // Pixel -10 is x -12, and the right bound of 120 pixels is x 14; the four points lie 0.1 units
    // to either side of these bounds.
    EXPECT_TRUE(CameraHelper::CheckCanShake({-11.9f, 0, 0}));
    EXPECT_TRUE(CameraHelper::CheckCanShake({13.9f, 0, 0}));
    EXPECT_FALSE(CameraHelper::CheckCanShake({14.1f, 0, 0}));
}

TEST(CameraHelperTest, OnlyALongerShakeReplacesTheRunningOne) {
    CameraScene s;
    CameraHelper::ShakeRandomCircle(0.5f, 0.25f, {0, 0, 0});
    float3 p{};
    // The call also advances the timer: 0.5 - 0.1 leaves 0.4. The next request of 0.3 is shorter
    // than that and is dropped along with its radius, while 0.6 replaces time and radius together.
    ASSERT_TRUE(CameraHelper::CalcCameraShakePos(p, 0.1f));  // 0.4 s left
    CameraHelper::ShakeRandomCircle(0.3f, 9, {0, 0, 0});
    EXPECT_FLOAT_EQ(CameraHelper::_fShakeLostTime, 0.4f);
    EXPECT_EQ(CameraHelper::_fShakeRadius, 0.25f);
    CameraHelper::ShakeRandomCircle(0.6f, 1, {0, 0, 0});
    EXPECT_EQ(CameraHelper::_fShakeTime, 0.6f);
    EXPECT_EQ(CameraHelper::_fShakeLostTime, 0.6f);
    EXPECT_EQ(CameraHelper::_fShakeRadius, 1);

    // Clears the running shake, so that a remaining time of 0 at the end shows that each request
    // below was refused: one off screen, two with values that aren't finite, one with the setting
    // off.
    CameraHelper::StopShake();
    CameraHelper::ShakeRandomCircle(0.5f, 1, {100, 0, 0});  // off screen
    CameraHelper::ShakeRandomCircle(NAN, 1, {0, 0, 0});
    CameraHelper::ShakeRandomCircle(0.5f, INFINITY, {0, 0, 0});
    app::XGameSetting::CameraShake = false;
    CameraHelper::ShakeRandomCircle(0.5f, 1, {0, 0, 0});
    EXPECT_EQ(CameraHelper::_fShakeLostTime, 0);
}

}  // namespace
