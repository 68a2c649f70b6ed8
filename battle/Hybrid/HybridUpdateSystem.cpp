#include "battle/Hybrid/HybridUpdateSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void HybridUpdateSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
