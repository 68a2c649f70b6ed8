#include "app/Controller/PcController.h"

namespace app {

namespace {

PadRumbleBackend*& Installed() {
    static PadRumbleBackend* backend = &PcController::RumbleRecorder();
    return backend;
}

}  // namespace

RecordingPadRumble& PcController::RumbleRecorder() {
    static RecordingPadRumble recorder;
    return recorder;
}

PadRumbleBackend* PcController::SetRumbleBackend(PadRumbleBackend* backend) {
    PadRumbleBackend* previous = Installed();
    Installed() = backend ? backend : &RumbleRecorder();
    return previous;
}

void PcController::Vibrate(float intensity, float time) { Installed()->Vibrate(intensity, time); }

}  // namespace app
