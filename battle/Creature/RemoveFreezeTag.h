// A request to end a freeze.
#pragma once

namespace battle {

struct RemoveFreezeTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
