#include "battle/Creature/Creature_RepelCd.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_RepelCd::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
