// The target pass: turns each fired trigger tag into target entries by the row's target method
// (or by the owner's target-override buffs), one set per cast, and tells the owner's skills that
// the skill is casting. Counts handled triggers and ends a skill whose trigger budget is spent.
// Skipped while paused; monster skills wait out the monster freeze.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Player/LocalPlayerTag.h"
#include "battle/Skill/SkillLookups.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class SkillTargetSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<SkillTargetTags>, const MasterCreature, SkillProperties,
                               app::RandomSeed>
        Skills_;
    platform::ecs::EntityQuery<LocalPlayerTag> Heroes_;
    SkillLookups Lookups_;
};

}  // namespace battle
