// Pulls creatures toward their pull point at a fixed speed. The pulled creature's own
// AbsorbTimeFactor buffs stretch or shorten its pull; a pull ends when its time is up (after the
// frame's step), or at once, without a step, on a dead or invincible creature. Only monsters whose
// row lets them be moved are moved; the step has a fixed length, so it may pass the point and swing
// back. A creature standing exactly on the point is not moved.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureAbsorbTag.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Transforms.h"

namespace battle {

class Creature_Absorb : public CreatureSystem {
protected:
    void OnCreate() override;
    bool Idle() override { return Pulled_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<CreatureAbsorbTag, platform::ecs::EntityTransform> Pulled_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    RuleLookups Rules_;
};

}  // namespace battle
