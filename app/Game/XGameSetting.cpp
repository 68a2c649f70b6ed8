/*
 * Puts the user's settings into effect: volumes go to the sound player and a resolution step to
 * the engine's screen. Each volume setter caps the value first, then stores and forwards that same
 * number, so the getter and the player agree.
 */
#include "app/Game/XGameSetting.h"

#include "app/Debug/Dbg.h"
#include "app/Sound/Sound.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NumericCast.h"

namespace app {

void XGameSetting::SetAudioVolume(float value) {
    if (value > 1) {
        Dbg::LogError("设置音量错误，大于1了，当前值:{0}", value);
        value = 1;
    }
    _audioVolume = value;
    Sound::SetGlobalAudioVolume(value);
}

void XGameSetting::SetMusicVolume(float value) {
    if (value > 1) {
        Dbg::LogError("设置MusicVolume错误，大于1了，当前值:{0}", value);
        value = 1;
    }
    _musicVolume = value;
    Sound::SetGlobalMusicVolume(value);
}

int32_t XGameSetting::GetXResolution(EnumResolution xResolution) {
    switch (xResolution) {
        case EnumResolution::Low:
            return 480;
        case EnumResolution::High:
            return 1080;
        default:
            return 720;
    }
}

void XGameSetting::RefreshGameResolutions(platform::engine::Engine& engine, EnumResolution xResolution) {
    const int32_t w = engine.Display().ScreenWidth;
    const int32_t h = engine.Display().ScreenHeight;
    if (w <= 0) return;  // no screen to keep the aspect of
    const int32_t x = GetXResolution(xResolution);
    // A 1440 x 2880 screen at Mid becomes 720 x 1440: 2880 / 1440 is 2, times 720.
    const int32_t height = platform::engine::SaturatingCast<int32_t>(static_cast<float>(h) / static_cast<float>(w) * static_cast<float>(x));
    if (w == x && h == height) return;
    // Saved before the change and only once, since later calls measure a screen that was already
    // resized.
    if (_originResolution.width == 0 && _originResolution.height == 0) _originResolution = {w, h};
    engine.SetResolution(x, height, true);
    Dbg::Log("SetResolution:{0} {1}", x, height);
}

std::string XGameSetting::GetSystemLanguage(const platform::engine::Engine& engine) {
    return engine.Device().SystemLanguage;
}

}  // namespace app
