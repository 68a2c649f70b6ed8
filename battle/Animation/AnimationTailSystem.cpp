#include "battle/Animation/AnimationTailSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationTailSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
