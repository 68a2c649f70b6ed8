// Starts the hero set-up, which removes it.
#pragma once

#include <cstdint>

namespace battle {

struct PlayerInitTag {
    int32_t CharacterId = 0;
    bool IsLocalPlayer = false;
};

}  // namespace battle
