#include "battle/Creature/Creature_BuffIntervalAddBuff.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_BuffIntervalAddBuff::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
