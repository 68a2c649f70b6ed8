// Enabled while a monster is in its attack, from the end of its wind-up.
#pragma once

namespace battle {

struct InAttackTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
