// Turns dash requests into running dashes. A request is used up whatever happens to it; one on a
// dead creature, or with a speed that gives no finite dash time, starts nothing. A running dash is
// replaced without its end steps, so its effect stays and its collision switch is undone only by
// the new dash's own end. A dash whose target gives no direction (the creature stands on it) has
// no length unless a forced one is given; that one runs along the creature's facing, or stays put
// when there is none.
#pragma once

#include <cstdint>

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureForward.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DashCollision.h"
#include "battle/Creature/DashStartTag.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Global/EffectCreateBuffer.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_DashStart : public CreatureSystem {
public:
    using float3 = platform::engine::float3;

    // The effect bound to a dasher for the whole dash (or one drawn segment).
    static EffectCreateBuffer DashEffect(platform::ecs::Entity creature, int32_t resourceId, uint32_t uid,
                                         float3 position, float3 forward);
    // One dash leg's time; 0 for a length or speed that gives no finite time.
    static float LegTime(float dist, float speed);
    // The spacing of the afterimage pieces; 0 when none is made.
    static float TailInterval(float totalTime, int32_t count);

protected:
    void OnCreate() override;
    bool Idle() override { return Requests_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<const DashStartTag, const platform::ecs::EntityTransform, const CreatureProperties>
        Requests_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InDashingTag> Dashing_;
    platform::ecs::ComponentLookup<CreatureForward> Forwards_;
    DashCollision Collision_;
};

}  // namespace battle
