#include "battle/Bullet/BulletSplitSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BulletSplitSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
