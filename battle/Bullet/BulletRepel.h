// A scripted knock-back of a bullet's hits, in place of the physical push.
#pragma once

namespace battle {

struct BulletRepel {
    static constexpr bool Enableable = true;
    float Distance = 0;
    float MaxScale = 0;
    float Time = 0;
    float Cd = 0;
};

}  // namespace battle
