// Enabled once a creature is dead; every creature carries it, disabled, from its set-up on.
#pragma once

namespace battle {

struct InDeadTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
