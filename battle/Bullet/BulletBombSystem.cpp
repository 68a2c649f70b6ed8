#include "battle/Bullet/BulletBombSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletBombSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
