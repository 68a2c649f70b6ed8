// A creature's status tint, picked from its freeze state and its curse buffs with the colours of
// app::ColorHelper. Reads only; safe inside jobs.
#pragma once

#include "battle/Buff/BuffTag.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/InFreezeTag.h"
#include "platform/ecs/ComponentLookup.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class ColorHelper {
public:
    // Paralysis and freeze over curse over the neutral tint; a stunned creature shows none.
    static platform::engine::float4 GetCreatureColor(platform::ecs::Entity entity,
                                                     const platform::ecs::ComponentLookup<InFreezeTag>& freezes,
                                                     const platform::ecs::BufferLookup<BuffEntities>& buffLists,
                                                     const platform::ecs::ComponentLookup<BuffTag>& tags,
                                                     float& opacity);
    // The same through the creature's location, found once by the caller.
    static platform::engine::float4 GetCreatureColor(const platform::ecs::EntityLocation& at,
                                                     const platform::ecs::ComponentLookup<InFreezeTag>& freezes,
                                                     const platform::ecs::BufferLookup<BuffEntities>& buffLists,
                                                     const platform::ecs::ComponentLookup<BuffTag>& tags,
                                                     float& opacity);
};

}  // namespace battle
