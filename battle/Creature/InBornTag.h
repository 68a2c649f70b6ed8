// A creature still in its birth.
#pragma once

namespace battle {

struct InBornTag {
    static constexpr bool Enableable = true;

    float Timer = 0;
};

}  // namespace battle
