#include "battle/Animation/AnimationStretchSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationStretchSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
