// While enabled the monster dies by itself after DelayTime seconds.
#pragma once

namespace battle {

struct MonsterDelayDestroy {
    static constexpr bool Enableable = true;

    float DelayTime = 0;
    float Timer = 0;
};

}  // namespace battle
