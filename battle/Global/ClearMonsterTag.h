// Asks the monster factory to clear the monsters when a boss comes.
#pragma once

namespace battle {

struct ClearMonsterTag {
    bool ContainBoss = false;
};

}  // namespace battle
