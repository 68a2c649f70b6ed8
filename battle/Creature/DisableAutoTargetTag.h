// Enabled while a creature may not be picked as a target (it can still be hit by areas, rays and
// sweeps).
#pragma once

namespace battle {

struct DisableAutoTargetTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
