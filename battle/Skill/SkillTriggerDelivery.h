// Delivery of one trigger event to every skill of a creature: a copy is appended, in list order,
// to the SkillTriggerData buffer of each entry that still has a SkillTag; nothing without a
// SkillEntities list. Stands in for SkillHelper::DoSkillTrigger until the skill rules land; switch
// the callers over then.
#pragma once

#include "battle/Creature/SkillEntities.h"
#include "battle/Skill/SkillTag.h"
#include "battle/Skill/SkillTriggerData.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/ComponentLookup.h"

namespace battle {

inline void DeliverSkillTrigger(platform::ecs::Entity master, const SkillTriggerData& trigger,
                                const platform::ecs::BufferLookup<SkillEntities>& skillLists,
                                const platform::ecs::ComponentLookup<SkillTag>& skillTags,
                                platform::ecs::CommandBuffer& cmd) {
    auto skills = skillLists.TryGet(master);
    if (!skills.IsCreated()) return;
    for (const SkillEntities& s : skills)
        if (skillTags.HasComponent(s.Value)) cmd.AppendToBuffer(s.Value, trigger);
}

}  // namespace battle
