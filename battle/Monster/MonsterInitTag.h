// Starts the monster set-up.
#pragma once

namespace battle {

struct MonsterInitTag {
};

}  // namespace battle
