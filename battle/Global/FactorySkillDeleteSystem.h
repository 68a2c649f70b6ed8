// Carries out every queued skill removal, newest first. A dead creature loses its skills all the
// same; a request for a non-creature is dropped. Main thread; keeps working while the battle is
// paused.
#pragma once

#include "battle/Creature/CreatureTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"

namespace battle {

class FactorySkillDeleteSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::ComponentLookup<CreatureTag> CreatureTags_;
    RuleLookups Rules_;
};

}  // namespace battle
