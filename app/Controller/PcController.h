// The desktop controller's rumble as the battle calls it. The rumble goes to the installed
// backend, which is the recorder until the application installs a real one. Main thread.
#pragma once

#include "app/Controller/PadRumbleBackend.h"
#include "app/Controller/RecordingPadRumble.h"

namespace app {

class PcController {
public:
    static void Vibrate(float intensity, float time);

    // Installs a backend the caller keeps alive; null puts the recorder back. Returns the backend
    // that was installed before, so a caller can restore it.
    static PadRumbleBackend* SetRumbleBackend(PadRumbleBackend* backend);
    // The built-in recorder, installed from the start.
    static RecordingPadRumble& RumbleRecorder();
};

}  // namespace app
