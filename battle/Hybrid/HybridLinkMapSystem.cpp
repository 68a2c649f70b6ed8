#include "battle/Hybrid/HybridLinkMapSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void HybridLinkMapSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
