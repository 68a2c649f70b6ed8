// While enabled the bullet explodes now.
#pragma once

namespace battle {

struct BulletBombTag {
    static constexpr bool Enableable = true;
};

}  // namespace battle
