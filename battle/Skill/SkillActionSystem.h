// The action pass: runs every pending end-action entry of every skill from its row's end slot.
// Actions only record requests (bullets and emitters, creature data changes, triggers); the
// factories and the creature group act on them. Skipped while paused.
#pragma once

#include "app/Utility/RandomSeed.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Skill/SkillActionLookups.h"
#include "battle/Skill/SkillLookups.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class SkillActionSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<SkillActionBuffer>, const MasterCreature, SkillProperties,
                               app::RandomSeed>
        Skills_;
    SkillLookups Lookups_;
    SkillActionLookups ActionLookups_;
};

}  // namespace battle
