// A bullet that grows while enabled.
#pragma once

namespace battle {

struct BulletAddScale {
    static constexpr bool Enableable = true;

    float Curr = 0;
    float Speed = 0;
    float Max = 0;
};

}  // namespace battle
