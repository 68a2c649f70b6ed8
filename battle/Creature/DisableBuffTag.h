// While enabled the creature takes no new buffs.
#pragma once

namespace battle {

struct DisableBuffTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
