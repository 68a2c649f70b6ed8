// Removes a dead monster once its removal delay has passed: its skills (the removal requests, and
// the skill entities themselves in the same frame, so none outlives its master) and its entity.
#pragma once

#include "battle/Monster/MonsterDestroyTag.h"
#include "battle/Monster/MonsterProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"

namespace battle {

class MonsterDestroySystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<MonsterDestroyTag, const MonsterProperties> Monsters_;
    RuleLookups Rules_;
};

}  // namespace battle
