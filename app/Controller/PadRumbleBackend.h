// What actually rumbles a game pad. The application installs one into PcController; headless runs
// keep the recording one.
#pragma once

namespace app {

class PadRumbleBackend {
public:
    virtual ~PadRumbleBackend() = default;
    // Intensity 0 to 1, for `time` seconds of real time, on the pad in use; nothing without one.
    virtual void Vibrate(float intensity, float time) = 0;
};

}  // namespace app
