// The kind of source of a hit.
#pragma once

#include <cstdint>

namespace battle {

enum class EDamageFrom : int32_t { None = 0, Bullet = 1, Buff = 4, Collision = 5 };

}  // namespace battle
