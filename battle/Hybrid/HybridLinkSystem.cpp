#include "battle/Hybrid/HybridLinkSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void HybridLinkSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
