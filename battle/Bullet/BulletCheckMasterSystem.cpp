#include "battle/Bullet/BulletCheckMasterSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletCheckMasterSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
