#include "battle/Bullet/BulletMoveSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletMoveSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
