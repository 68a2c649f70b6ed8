// Walks a creature along the segments its skills have drawn, oldest first: each segment erases
// its drawn line, puts the creature on the segment's start and starts a dash to its end that
// passes through obstacles, never bounces and queues no skill. The walk waits while any dash
// runs, and ends once no segment is left or the creature is dead (its segments then stay). A walk
// whose speed gives no finite dash time is dropped, leaving the segments as they are.
#pragma once

#include "battle/Creature/CreatureDrawLineData.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DashFollowLineTag.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_DashFollowLine : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Walks_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<const DashFollowLineTag, platform::ecs::EntityTransform, const CreatureProperties>
        Walks_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InDashingTag> Dashing_;
    platform::ecs::ComponentLookup<CreatureForward> Forwards_;
    platform::ecs::BufferLookup<CreatureDrawLineData> Lines_;
};

}  // namespace battle
