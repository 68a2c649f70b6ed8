// A monster on its way out.
#pragma once

namespace battle {

struct MonsterDestroyTag {
    static constexpr bool Enableable = true;

    float DestroyDelay = 0;
    float Timer = 0;
};

}  // namespace battle
