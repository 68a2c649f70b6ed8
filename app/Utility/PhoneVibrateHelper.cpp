/*
 * Forwards a pattern to the platform's haptics unless the setting turns it off.
 */
#include "app/Utility/PhoneVibrateHelper.h"

#include "app/Game/XGameSetting.h"
#include "platform/services/Haptics.h"

namespace app {

void PhoneVibrateHelper::Vibrate(int32_t pattern) {
    if (XGameSetting::ControllerShake) platform::services::Haptics::Play(pattern);
}

}  // namespace app
