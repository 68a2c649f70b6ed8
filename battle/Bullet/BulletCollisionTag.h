// A bullet that meets other bullets: how, and for which side.
#pragma once

#include <cstdint>

#include "app/Game/ECollisionBulletType.h"
#include "battle/Creature/ETeamId.h"

namespace battle {

struct BulletCollisionTag {
    int32_t Id = 0;  // bullet id
    app::ECollisionBulletType CollisionWithBullet{};
    ETeamId Team{};
};

}  // namespace battle
