#include "battle/Buff/BuffRemoveSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BuffRemoveSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
