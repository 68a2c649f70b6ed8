#include "battle/Bullet/BulletAddScaleSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletAddScaleSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
