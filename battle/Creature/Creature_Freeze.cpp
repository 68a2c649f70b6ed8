#include "battle/Creature/Creature_Freeze.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_Freeze::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
