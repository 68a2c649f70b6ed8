#include "battle/Animation/AnimationScaleSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationScaleSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
