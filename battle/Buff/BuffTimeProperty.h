// The lifetime of a buff that times out; enabled only for such buffs.
#pragma once

namespace battle {

struct BuffTimeProperty {
    static constexpr bool Enableable = true;
    float StartTime = 0;  // battle time of the last start
    float ContTime = 0;   // seconds
};

}  // namespace battle
