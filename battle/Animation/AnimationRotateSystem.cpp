#include "battle/Animation/AnimationRotateSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationRotateSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
