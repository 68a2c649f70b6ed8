#include "battle/Creature/Creature_RepelStart.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_RepelStart::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
