// A creature's own frame-animation speed, and the lock that keeps a stopped animation stopped.
#pragma once

namespace battle {

struct CreatureFps {
    bool FpsFactorZero = false;  // while set, movement leaves the speed and the material alone
    float FpsFactor = 1;
};

}  // namespace battle
