#include "battle/Animation/AnimationDamageNumber.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void AnimationDamageNumber::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
