#include "battle/Effect/Effect_DelayDestroy.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Effect_DelayDestroy::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
