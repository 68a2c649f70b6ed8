// The rules around the skill pipeline: delivering trigger events to a creature's skills, asking for
// and applying skill additions and removals (replacement, exclusive groups, layers, binding groups,
// bound skills), monster wind-ups and the cool-down scaler.
#pragma once

#include <cstdint>

#include "battle/Cache/CacheAspect.h"
#include "battle/Cache/SkillConfig.h"
#include "battle/Global/AtkValue.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTriggerData.h"
#include "battle/rules/RuleLookups.h"
#include "battle/rules/RuleWriter.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Entity.h"
#include "platform/engine/VectorTypes.h"

namespace battle {

class SkillHelper {
public:
    using Entity = platform::ecs::Entity;
    using CommandBuffer = platform::ecs::CommandBuffer;
    using ParallelWriter = CommandBuffer::ParallelWriter;

    // Every listed skill with a SkillTag gets a copy, in list order.
    static void DoSkillTrigger(Entity master, const SkillTriggerData& data, RuleWriter writer, const RuleLookups& l);

    static void AddSkill(Entity global, Entity creature, int32_t skillId, AtkValue atkValue,
                         platform::engine::float3 pos, RuleWriter writer);
    static void RemoveSkill(Entity global, Entity creature, int32_t skillId, RuleWriter writer);
    // Ids from each skill's SkillTag.
    static void RemoveAllSkill(Entity global, Entity creature, CommandBuffer& buffer, const RuleLookups& l);
    // Ids from each skill's SkillProperties.
    static void RemoveAllSkill(Entity global, Entity creature, ParallelWriter writer, int32_t sortKey,
                               const RuleLookups& l);

    // Applies one skill request (main thread); may step the global generator to pick a replacement.
    static void CreateSkill(GlobalAspect& global, const CacheAspect& cache, const CreateSkillBuffer& request,
                            CommandBuffer& buffer, const RuleLookups& l, float deltaTime);
    static void DeleteSkill(Entity creature, int32_t skillId, CommandBuffer& buffer, const GlobalAspect& global,
                            const CacheAspect& cache, const RuleLookups& l);

    static void EnterPrevCast(Entity master, SkillProperties& skill, float prevCastTime, ParallelWriter writer,
                              int32_t sortKey, const RuleLookups& l);
    static void ExitPrevCast(Entity master, SkillProperties& skill, ParallelWriter writer, int32_t sortKey,
                             const RuleLookups& l);

    // +infinity once either rate factor is -1 or less.
    static float CalcSkillCd(float cdSource, const SkillConfig& row, Entity master, const RuleLookups& l,
                             bool isSubCd);
};

}  // namespace battle
