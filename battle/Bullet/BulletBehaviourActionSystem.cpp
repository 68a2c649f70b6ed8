#include "battle/Bullet/BulletBehaviourActionSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletBehaviourActionSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
