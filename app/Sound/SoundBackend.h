// What actually plays the battle's and the menus' sounds. The application installs one into
// Sound; headless runs keep the recording one.
#pragma once

#include <cstdint>

namespace app {

class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    virtual void PlayAudio(int32_t soundId) = 0;
    virtual void PlayLoop(int32_t soundId) = 0;
    virtual void StopLoop(int32_t soundId) = 0;
};

}  // namespace app
