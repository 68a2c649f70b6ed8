// A monster's death, reported to the kill bookkeeping.
#pragma once

#include <cstdint>

#include "app/Game/ECollisionType.h"
#include "app/Game/ECreatureType.h"

namespace battle {

struct MonsterDieEvent {
    static constexpr int InlineCapacity = 8;

    int32_t SpawnPointId = 0;  // 0: none
    app::ECollisionType CollisionType{};
    app::ECreatureType Type{};
    int32_t MonsterId = 0;
};

}  // namespace battle
