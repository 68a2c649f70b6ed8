// The cast pass: delivers each chosen target to the skill's end buffer at once or after the row's
// delay, or asks for a bullet toward it whose explosion delivers it later. Skipped while paused;
// monster skills wait out the monster freeze.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/CreatureProperties.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillProperties.h"
#include "platform/ecs/System.h"

namespace battle {

class SkillCastSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<SkillTargetBuffer>, const MasterCreature, const SkillProperties>
        Skills_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    platform::ecs::ComponentLookup<CreatureProperties> Creatures_;
};

}  // namespace battle
