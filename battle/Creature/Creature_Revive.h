// Brings dead creatures back once their revive delay has run: full hit points, a short time in
// which they cannot be hurt, the revive trigger to their skills and their view shown again.
// A request on a living creature waits for its death. The delay counts the frame step and is
// never reset here, so a later request without new values finds the old count.
#pragma once

#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/CreatureSystem.h"
#include "battle/Creature/EnterReviveTag.h"
#include "battle/Creature/InDeadTag.h"
#include "battle/rules/RuleLookups.h"

namespace battle {

class Creature_Revive : public CreatureSystem {
public:
    // Seconds a revived creature cannot be hurt.
    static constexpr float ReviveInvulnerableTime = 0.3f;

protected:
    void OnCreate() override;
    bool Idle() override { return Reviving_.IsEmpty(); }
    void Run(GlobalAspect& global) override;

private:
    platform::ecs::EntityQuery<EnterReviveTag, CreatureProperties> Reviving_;
    RuleLookups Rules_;
};

}  // namespace battle
