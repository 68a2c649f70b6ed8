#include "app/Sound/Sound.h"

namespace app {

namespace {

SoundBackend*& Installed() {
    static SoundBackend* backend = &Sound::Recorder();
    return backend;
}

}  // namespace

RecordingSoundBackend& Sound::Recorder() {
    static RecordingSoundBackend recorder;
    return recorder;
}

SoundBackend* Sound::SetBackend(SoundBackend* backend) {
    SoundBackend* previous = Installed();
    Installed() = backend ? backend : &Recorder();
    return previous;
}

void Sound::PlayAudio(int32_t soundId) { Installed()->PlayAudio(soundId); }
void Sound::PlayLoop(int32_t soundId) { Installed()->PlayLoop(soundId); }
void Sound::StopLoop(int32_t soundId) { Installed()->StopLoop(soundId); }

}  // namespace app
