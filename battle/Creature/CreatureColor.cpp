#include "battle/Creature/CreatureColor.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void CreatureColor::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
