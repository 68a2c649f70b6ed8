// A rumble backend that moves nothing and keeps every call with its arguments, in order.
#pragma once

#include <vector>

#include "app/Controller/PadRumbleBackend.h"

namespace app {

struct RumbleCall {
    float Intensity = 0;
    float Time = 0;
    friend bool operator==(const RumbleCall&, const RumbleCall&) = default;
};

class RecordingPadRumble : public PadRumbleBackend {
public:
    void Vibrate(float intensity, float time) override { Calls_.push_back({intensity, time}); }

    const std::vector<RumbleCall>& Calls() const { return Calls_; }
    void Clear() { Calls_.clear(); }

private:
    std::vector<RumbleCall> Calls_;
};

}  // namespace app
