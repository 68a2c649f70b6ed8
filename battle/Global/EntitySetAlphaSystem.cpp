#include "battle/Global/EntitySetAlphaSystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void EntitySetAlphaSystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
