// How a bullet meets enemy bullets (a "Bullet" column).
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(ECollisionBulletType, (None, 0), (PhysicCollision, 1), (DestroyEnemyBullet, 2),
    (BounceEnemyBullet, 3), (BounceEnemyBullet_DontChangeTeam, 4))

}  // namespace app
