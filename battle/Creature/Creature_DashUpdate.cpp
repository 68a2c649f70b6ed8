#include "battle/Creature/Creature_DashUpdate.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DashUpdate::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
