#include "battle/Creature/Creature_ShootBullet.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_ShootBullet::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
