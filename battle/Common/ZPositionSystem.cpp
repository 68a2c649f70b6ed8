#include "battle/Common/ZPositionSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void ZPositionSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
