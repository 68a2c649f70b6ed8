#include "battle/Creature/Creature_Absorb.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_Absorb::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
