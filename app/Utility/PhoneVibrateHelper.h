// Haptic feedback, gated by the user's setting.
#pragma once

#include <cstdint>

namespace app {

class PhoneVibrateHelper {
public:
    // Plays the haptic pattern (0 to 6) while XGameSetting::ControllerShake is on.
    static void Vibrate(int32_t pattern);
};

}  // namespace app
