// A magnet pulling every drop item to the hero.
#pragma once

namespace battle {

struct PickupMagnetTag {
    static constexpr bool Enableable = true;

    float Radius = 0;
};

}  // namespace battle
