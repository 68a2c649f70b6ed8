// Runs a scripted knock-back slide: at its first step the end point is fixed once, a little short
// of the first obstacle on the way; each frame the creature then covers a fixed share of what is
// left (easing out), while its size pops up to the peak half-way and back. Death or a dash
// abandons the slide where it is.
#pragma once

#include "battle/Creature/CreatureRepelPosition.h"
#include "battle/Creature/CreatureSystem.h"
#include "platform/ecs/Transforms.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"

namespace battle {

class Creature_RepelPosition : public CreatureSystem {
public:
    // How far short of an obstacle a slide stops.
    static constexpr float ObstacleGap = 0.3f;

protected:
    void OnCreate() override;
    bool Idle() override { return Slides_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<CreatureRepelPosition, platform::ecs::EntityTransform> Slides_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InDashingTag> Dashing_;
};

}  // namespace battle
