/*
 * Checks that vibration patterns reach the haptics service only while the controller shake setting
 * is on.
 */
#include <gtest/gtest.h>

#include "app/Game/XGameSetting.h"
#include "app/Utility/PhoneVibrateHelper.h"
#include "platform/services/Haptics.h"

TEST(PhoneVibrateHelperTest, PatternsPlayOnlyWhileTheSettingIsOn) {
    // The played list and the setting are static, so the test clears one and switches the other
    // back off.
    platform::services::Haptics::ClearPlayed();
    app::PhoneVibrateHelper::Vibrate(3);
    app::XGameSetting::ControllerShake = true;
    app::PhoneVibrateHelper::Vibrate(6);
    app::PhoneVibrateHelper::Vibrate(0);
    app::XGameSetting::ControllerShake = false;
    EXPECT_EQ(platform::services::Haptics::Played(), (std::vector<int32_t>{6, 0}));
}
