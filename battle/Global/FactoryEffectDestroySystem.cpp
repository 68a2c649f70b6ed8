#include "battle/Global/FactoryEffectDestroySystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void FactoryEffectDestroySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
