// The user's settings, written by the scripts; the system neither loads nor saves them. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/reflect/ReflectEnum.h"

namespace platform::engine {
class Engine;
}

namespace app {

REFLECT_ENUM_VALUES(EnumResolution, (Low, 0), (Mid, 1), (High, 2))

struct ScreenResolution {
    int32_t width = 0;
    int32_t height = 0;
};

class XGameSetting {
public:
    // The on-screen move stick's base follows the finger.
    static inline bool FreeMoveJoystick = false;
    // The on-screen move stick is drawn.
    static inline bool ShowJoystick = false;
    // Read by each battle's first frame; a later change reaches the next battle.
    static inline bool ShowDamageNumber = true;
    static inline float VFXAlpha = 1.0f;
    // Camera shakes start only while on.
    static inline bool CameraShake = false;
    // Haptic patterns play only while on.
    static inline bool ControllerShake = false;

    // Effect and music volume, 0 until the scripts set them; a value above 1 is logged and taken as
    // 1, a negative one is kept as it is. Setting one sets the sound player's factor too (the music
    // factor also reaches the playing tracks).
    static float AudioVolume() { return _audioVolume; }
    static void SetAudioVolume(float value);
    static float MusicVolume() { return _musicVolume; }
    static void SetMusicVolume(float value);
    static inline float _audioVolume = 0;
    static inline float _musicVolume = 0;

    // The screen before the first change by RefreshGameResolutions; 0 x 0 until then.
    static inline ScreenResolution _originResolution;

    // The width of a resolution step: 480, 720 or 1080 pixels (720 for any other value).
    static int32_t GetXResolution(EnumResolution xResolution);
    // The screen at that width, keeping its aspect ratio, full screen.
    static void RefreshGameResolutions(platform::engine::Engine& engine, EnumResolution xResolution);
    static std::string GetSystemLanguage(const platform::engine::Engine& engine);
};

}  // namespace app
