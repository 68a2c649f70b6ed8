// Applies the queued buff requests, one per receiving creature a frame: of several requests for
// one master the newest goes first and each older one waits a frame more, so every application
// sees the buffs the previous one made. Requests of a dead creature or of a non-creature are
// dropped. Main thread; keeps working while the battle is paused.
#pragma once

#include <vector>

#include "battle/Creature/InDeadTag.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"

namespace battle {

class FactoryBuffSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::ComponentLookup<InDeadTag> Dead_;
    RuleLookups Rules_;
    std::vector<platform::ecs::Entity> Served_;  // masters served in this update
};

}  // namespace battle
