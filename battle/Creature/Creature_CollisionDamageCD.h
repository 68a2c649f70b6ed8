// Counts down every creature's contact-damage cool-down on the frame step (unscaled by the
// battle's time factor); a dead creature keeps what remains until it is revived. A cool-down
// that runs out is lifted at the start of the next update, before that frame's contact pass: a
// target hit in frame N with k steps of cool-down can be hit again in frame N + k + 1, and one
// hit with no cool-down at all every second frame.
#pragma once

#include <vector>

#include "battle/Creature/CollisionDamageCdTag.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/InDeadTag.h"

namespace battle {

class Creature_CollisionDamageCD : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Cooling_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<CollisionDamageCdTag> Cooling_;
    platform::ecs::ComponentLookup<CollisionDamageCdTag> Tags_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    // Cool-downs that ran out in the last update, lifted in this one.
    std::vector<platform::ecs::Entity> RunOut_;
};

}  // namespace battle
