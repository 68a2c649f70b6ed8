#include "battle/Creature/Creature_DisableMove.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void Creature_DisableMove::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
