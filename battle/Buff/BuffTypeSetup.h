// What one event of a buff does to its effect parts, by the buff's type: an Add fills the part
// from the row, an accepted Overlap merges a new application into it, a Remove switches it off.
// Freeze kinds also raise their master's freeze requests. Writes to values already in place are
// made at once through lookups, so a later event of the same walk sees them; whole values,
// enable bits and everything on the master go through the caller's command buffer.
#pragma once

#include "battle/Buff/BuffLookups.h"
#include "battle/Buff/BuffUpdateBuffer.h"
#include "battle/Cache/BuffConfig.h"
#include "battle/Global/GlobalAspect.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Entity.h"

namespace battle {

struct BuffEvent {
    platform::ecs::Entity Buff;
    platform::ecs::Entity Master;
    platform::ecs::Entity Attacker;
    EBuffUpdate Type = EBuffUpdate::None;
};

class BuffTypeSetup {
public:
    // Main thread: may draw from the global generator.
    static void Apply(const BuffEvent& event, const BuffConfig& row, GlobalAspect& global, const BuffLookups& l,
                      platform::ecs::CommandBuffer& cmd);
};

}  // namespace battle
