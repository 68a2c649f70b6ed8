// How a monster moves (a "Monster" and spawn template column).
#pragma once

#include "platform/reflect/ReflectEnum.h"

namespace app {

REFLECT_ENUM_VALUES(EMonsterMoveMode, (None, 0), (Direct, 1), (Round, 2), (RandomEnemy, 3),
    (ToFormationCenter, 4), (PatrolRandomPoint, 5), (PatrolEnemyDirection, 6), (PatrolLR, 7), (KeepDist, 8),
    (Follow, 9), (FollowMasterNearEnemy, 10), (MoveLR, 11))

}  // namespace app
