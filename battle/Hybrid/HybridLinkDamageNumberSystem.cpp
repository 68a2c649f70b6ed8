#include "battle/Hybrid/HybridLinkDamageNumberSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void HybridLinkDamageNumberSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
