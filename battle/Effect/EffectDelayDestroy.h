// While enabled the effect ends after DelayDestroy seconds.
#pragma once

namespace battle {

struct EffectDelayDestroy {
    static constexpr bool Enableable = true;
    float DelayDestroy = 0;  // lifetime, seconds
    float AliveTime = 0;     // seconds counted so far
};

}  // namespace battle
