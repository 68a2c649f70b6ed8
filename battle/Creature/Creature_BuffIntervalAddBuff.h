// Keeps re-applying a buff to a living creature at an interval for as long as an interval buff
// lives on it: each interval buff counts down on the frame step (unscaled by the battle's time
// factor) and, once it reaches zero, asks for its buff with the interval buff's attacker and
// starts again from the full interval; the overshoot is dropped, so an interval of 0 or less
// applies every frame. The first application comes in the frame the interval buff is set up.
// An interval buff whose attacker is gone is ended. Main thread; the requests reach the buff
// factory at the start of the next frame.
#pragma once

#include "battle/Buff/BuffIntervalAddBuff.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/rules/RuleLookups.h"

namespace battle {

class Creature_BuffIntervalAddBuff : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Masters_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<const CreatureProperties, platform::ecs::Buffer<BuffEntities>> Masters_;
    RuleLookups Rules_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<BuffIntervalAddBuff> Intervals_;
};

}  // namespace battle
