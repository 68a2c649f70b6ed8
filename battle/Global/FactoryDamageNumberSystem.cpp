#include "battle/Global/FactoryDamageNumberSystem.h"

#include "battle/Global/GlobalInitialized.h"
#include "battle/Player/LocalPlayerTag.h"

namespace battle {

void FactoryDamageNumberSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
    RequireForUpdate<LocalPlayerTag>();
}

}  // namespace battle
