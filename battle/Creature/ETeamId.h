// The side a creature fights on.
#pragma once

#include <cstdint>

namespace battle {

enum class ETeamId : int32_t { Player = 1, Monster = 2 };

}  // namespace battle
