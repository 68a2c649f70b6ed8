#include "battle/Creature/Creature_DashFollowLine.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DashFollowLine::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
