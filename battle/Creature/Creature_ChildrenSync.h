// Late-phase pruning of every creature's BuffEntities and SkillEntities: entries whose buff or
// skill record is gone are removed in order, and an emptied list is disabled. Runs while paused.
#pragma once

#include "battle/Buff/BuffProperties.h"
#include "battle/Creature/BuffEntities.h"
#include "battle/Creature/SkillEntities.h"
#include "battle/Skill/SkillProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class Creature_ChildrenSync : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<BuffEntities>> BuffLists_;
    platform::ecs::EntityQuery<platform::ecs::Buffer<SkillEntities>> SkillLists_;
    platform::ecs::ComponentLookup<BuffProperties> Buffs_;
    platform::ecs::ComponentLookup<SkillProperties> Skills_;
};

}  // namespace battle
