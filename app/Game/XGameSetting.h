// The user's settings, written by the scripts; the system neither loads nor saves them. Main thread.
#pragma once

namespace app {

class XGameSetting {
public:
    // Read by each battle's first frame; a later change reaches the next battle.
    static inline bool ShowDamageNumber = true;
    static inline float VFXAlpha = 1.0f;
    // Camera shakes start only while on.
    static inline bool CameraShake = false;
    // Haptic patterns play only while on.
    static inline bool ControllerShake = false;
};

}  // namespace app
