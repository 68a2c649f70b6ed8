// Advances every running dash by one frame step: afterimage pieces left where the leg began, the
// move itself, then the obstacle ray ahead, which bounces the dash while bounces are left and
// otherwise ends it. Servants and line dashes pass through obstacles once no bounce is left. The
// end queues the after-dash skill, removes the dash effect, switches collision back on and tells
// the creature's skills when an obstacle stopped it. A dead dasher just stops; a frozen one waits.
#pragma once

#include <vector>

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureMove.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/DashCollision.h"
#include "battle/Creature/DestroyEffectChild.h"
#include "battle/Creature/InDashingTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/Creature/InFreezeTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/Transforms.h"
#include "platform/physics/QueryHits.h"

namespace battle {

class Creature_DashUpdate : public CreatureSystem {
public:
    // A piece is due this long before its interval is full.
    static constexpr float TailLead = 0.05f;
    // How far ahead of the dasher obstacles are looked for.
    static constexpr float ObstacleRayLength = 0.2f;

protected:
    void OnCreate() override;
    bool Idle() override { return Dashes_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<InDashingTag, CreatureProperties, platform::ecs::EntityTransform, CreatureMove> Dashes_;
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    platform::ecs::ComponentLookup<InFreezeTag> Frozen_;
    platform::ecs::BufferLookup<DestroyEffectChild> EffectChildren_;
    DashCollision Collision_;
    RuleLookups Rules_;
    std::vector<platform::physics::CastHit> Hits_;
};

}  // namespace battle
