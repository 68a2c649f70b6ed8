#include "battle/Effect/EffectDestroyWithEntitySystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void EffectDestroyWithEntitySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
