// Takes a creature's knock-back request: a physics impulse, or a scripted slide handed to
// Creature_RepelPosition, then the protection that keeps the next push off for a while. Every
// request it examines is spent, also one it drops (dead, dashing, no direction, no force, or
// still protected); a creature without a moving body is never examined.
#pragma once

#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureRepelCd.h"
#include "battle/Creature/CreatureRepelStart.h"
#include "battle/Creature/CreatureSystem.h"
#include "platform/ecs/Transforms.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "platform/physics/BodyComponents.h"

namespace battle {

class Creature_RepelStart : public CreatureSystem {
public:
    // The length of a slide asked for without a duration of its own.
    static constexpr float DefaultSlideTime = 0.1f;

protected:
    void OnCreate() override;
    bool Idle() override { return Requests_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<const CreatureRepelStart, const platform::ecs::EntityTransform,
                               const CreatureProperties, platform::physics::BodyVelocity,
                               const platform::physics::BodyMass>
        Requests_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InDashingTag> Dashing_;
    platform::ecs::ComponentLookup<CreatureRepelCd> Cooling_;
};

}  // namespace battle
