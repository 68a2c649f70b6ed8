// The notice a battle notice event asks the scripts to show.
#pragma once

#include <cstdint>

namespace battle {

enum class EBattleNotice : int32_t { BossComing = 0, EliteComing = 1, GroupEnemy = 2 };

}  // namespace battle
