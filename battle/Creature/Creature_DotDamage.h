// Ticks the damage-over-time buffs of living creatures on the frame step (unscaled by the
// battle's time factor): once a buff's timer reaches its interval it queues one hit on its master
// with the attack snapshot the buff took when it landed, scaled by the attacker's and the
// master's modifiers as they stand at the tick. The hit intake runs earlier in the frame, so a
// tick is resolved in the next frame. A buff whose attacker is gone when a tick is due is ended
// instead; one whose scaled factor is not positive waits, its timer still growing. Main thread.
#pragma once

#include "battle/Buff/BuffDotDamage.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DamageBuffer.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_DotDamage : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Masters_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<const CreatureProperties, const platform::ecs::EntityTransform,
                               platform::ecs::Buffer<BuffEntities>>
        Masters_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<BuffDotDamage> Dots_;
    platform::ecs::BufferLookup<DamageBuffer> Hits_;
};

}  // namespace battle
