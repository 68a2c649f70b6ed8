// While enabled a summon's hit points are its master's.
#pragma once

namespace battle {

struct CreatureShareHpWithMasterTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
