// A request for a formation of monsters of one row.
#pragma once

#include <cstdint>

#include "app/Game/ESpawnShape.h"
#include "app/Game/FightProps.h"
#include "battle/Creature/ETeamId.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

struct SpawnFormationBuffer {
    static constexpr int InlineCapacity = 8;

    int32_t MonsterId = 0;
    app::FightProps Props;
    ETeamId Team{};
    app::ESpawnShape Shape{};
    float Interval = 0;  // degrees between members on an ellipse, distance on a rectangle or line
    float Width = 0;
    float Height = 0;
    bool AutoSide = false;
    float DelayDestroy = 0;  // each member's lifetime in seconds
    platform::engine::float3 Position;  // centre of the formation
};

}  // namespace battle
