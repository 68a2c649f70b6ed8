// Where a spawned monster is put back when it falls too far behind its target: the spawn shape
// that made it, around the target.
#pragma once

#include "app/Game/ESpawnShape.h"

namespace battle {

struct MonsterTeleportData {
    app::ESpawnShape Shape{};
    float OverDist = 0;  // world units; farther than this from the target and the monster is put back
    float Width = 0;
    float Height = 0;
    float RandomRange = 0;
};

}  // namespace battle
