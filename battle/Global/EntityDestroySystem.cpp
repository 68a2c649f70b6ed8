#include "battle/Global/EntityDestroySystem.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void EntityDestroySystem::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
