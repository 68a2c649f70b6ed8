// Marks an entity as a creature and gives its class and side; the physics queries know a creature
// and its team by it.
#pragma once

#include "app/Game/ECreatureType.h"
#include "battle/Creature/ETeamId.h"

namespace battle {

struct CreatureTag {
    app::ECreatureType Type = app::ECreatureType::None;
    ETeamId TeamId{};
};

}  // namespace battle
