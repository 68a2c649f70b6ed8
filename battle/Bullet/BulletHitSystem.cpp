#include "battle/Bullet/BulletHitSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletHitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
