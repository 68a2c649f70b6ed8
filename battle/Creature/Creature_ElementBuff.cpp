#include "battle/Creature/Creature_ElementBuff.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_ElementBuff::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
