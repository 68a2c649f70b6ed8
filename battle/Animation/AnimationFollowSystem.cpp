#include "battle/Animation/AnimationFollowSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationFollowSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
