#include "battle/Bullet/BulletBehaviourTriggerSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletBehaviourTriggerSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
