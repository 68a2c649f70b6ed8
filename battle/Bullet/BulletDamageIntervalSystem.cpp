#include "battle/Bullet/BulletDamageIntervalSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletDamageIntervalSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
