#include "battle/Monster/MonsterDie_Delay.h"

#include "battle/Global/GlobalInitialized.h"

namespace battle {

void MonsterDie_Delay::OnCreate() {
    RequireForUpdate<GlobalInitialized>();
}

}  // namespace battle
