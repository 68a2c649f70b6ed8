#include "battle/Bullet/BulletDestroySystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletDestroySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
