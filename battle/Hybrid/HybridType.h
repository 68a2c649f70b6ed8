// Kinds of scene-object view. Player, Monster and Servant views get a view controller; None and Effect views only follow their entity.
#pragma once

#include <cstdint>

namespace battle {

enum class HybridType : int32_t {
    None = 0,
    Player = 1,
    Effect = 2,
    Monster = 3,
    Servant = 4,
};

}  // namespace battle
