// Creates one queued skill a frame, the oldest first, so a burst of requests is built in request
// order over as many frames. Requests of a dead creature or of a non-creature are dropped. Main
// thread; keeps working while the battle is paused.
#pragma once

#include "battle/Creature/InDeadTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"

namespace battle {

class FactorySkillSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    RuleLookups Rules_;
};

}  // namespace battle
