// A monster that is the target of a summon.
#pragma once

namespace battle {

struct MonsterIsSummonTargetTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
