// A request for a monster outside the spawn timeline.
#pragma once

#include <cstdint>

#include "app/Game/FightProps.h"
#include "battle/Creature/ETeamId.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct MonsterCreateBuffer {
    static constexpr int InlineCapacity = 2;

    int32_t MonsterId = 0;
    platform::engine::float3 BornPos;  // also the monster's centre position
    app::FightProps Props;
    ETeamId TeamId{};
    float HpPercent = 0;  // fraction of the maximum; 0 or less: full
    bool IsBoss = false;
    bool IsElite = false;  // ignored for a boss
};

}  // namespace battle
