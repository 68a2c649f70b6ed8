// First system of the skill group, also while the battle is paused: applies learnt layers, then
// expands every delivered cast into one action entry per configured end slot and tells the
// owner's skills that the cast happened.
#pragma once

#include "battle/Cache/CacheProperties.h"
#include "battle/Creature/MasterCreature.h"
#include "battle/Skill/SkillLayerAddBuffer.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/System.h"

namespace battle {

class SkillOtherSystem : public platform::ecs::SystemBase {
protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    platform::ecs::EntityQuery<platform::ecs::Buffer<SkillLayerAddBuffer>, SkillProperties> Layers_;
    platform::ecs::EntityQuery<platform::ecs::Buffer<SkillEndBuffer>, const SkillProperties, const MasterCreature>
        Ends_;
    platform::ecs::ComponentLookup<CacheProperties> Cache_;
    RuleLookups Rules_;
};

}  // namespace battle
