// A revive request.
#pragma once

namespace battle {

struct EnterReviveTag {
    static constexpr bool Enableable = true;

    float Delay = 0;
    float Timer = 0;
};

}  // namespace battle
