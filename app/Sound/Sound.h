// The process-wide sound player: one-shot and looped effects addressed by the id of a "Sound" row.
// Callers never see how sound is made; the calls go to the installed backend, which is the
// recorder until the application installs a real one. Main thread.
#pragma once

#include <cstdint>

#include "app/Sound/RecordingSoundBackend.h"
#include "app/Sound/SoundBackend.h"

namespace app {

class Sound {
public:
    static void PlayAudio(int32_t soundId);
    static void PlayLoop(int32_t soundId);
    static void StopLoop(int32_t soundId);

    // Installs a backend the caller keeps alive; null puts the recorder back. Returns the backend
    // that was installed before, so a caller can restore it.
    static SoundBackend* SetBackend(SoundBackend* backend);
    // The built-in recorder, installed from the start.
    static RecordingSoundBackend& Recorder();
};

}  // namespace app
