// While enabled the creature's shadow is hidden.
#pragma once

namespace battle {

struct MonsterDisableShadow {
    static constexpr bool Enableable = true;
};

}  // namespace battle
