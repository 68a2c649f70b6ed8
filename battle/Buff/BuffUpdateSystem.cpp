#include "battle/Buff/BuffUpdateSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void BuffUpdateSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
