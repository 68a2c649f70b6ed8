#include "battle/Creature/Creature_ChildrenSync.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_ChildrenSync::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
