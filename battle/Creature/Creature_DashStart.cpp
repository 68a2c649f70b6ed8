#include "battle/Creature/Creature_DashStart.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DashStart::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
