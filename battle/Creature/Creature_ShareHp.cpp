#include "battle/Creature/Creature_ShareHp.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_ShareHp::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
