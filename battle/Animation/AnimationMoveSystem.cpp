#include "battle/Animation/AnimationMoveSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationMoveSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
