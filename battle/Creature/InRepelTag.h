// A creature being knocked back.
#pragma once

namespace battle {

struct InRepelTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
