#include "battle/Global/GlobalFactoryNoBurstSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void GlobalFactoryNoBurstSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
