// Construction of battle entities from requests. Everything is recorded in the caller's command
// buffer; the entities appear when it is played back.
#pragma once

#include <cstdint>

#include "battle/Cache/CacheAspect.h"
#include "battle/Global/CreateBuffData.h"
#include "battle/Global/CreateSkillBuffer.h"
#include "battle/Global/GlobalAspect.h"
#include "battle/rules/RuleLookups.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/Entity.h"

namespace battle {

class FactoryHelper {
public:
    using Entity = platform::ecs::Entity;
    using CommandBuffer = platform::ecs::CommandBuffer;

    // The new buff (a deferred entity until playback), or null when the master is gone or the row
    // is missing.
    static Entity CreateBuff(Entity master, const CreateBuffData& data, GlobalAspect& global,
                             const CacheAspect& cache, const RuleLookups& l, CommandBuffer& buffer);

    // One skill of `skillId` for `owner`, and, for a skill of its own that is not a sub-skill, the
    // other skills of its binding group. The skill's generator is seeded from the frame step and
    // the row id, so skills of one id built in one frame share a seed.
    static Entity CreateSkill(Entity owner, int32_t skillId, const CreateSkillBuffer& request, bool isBindSkill,
                              float time, float deltaTime, GlobalAspect& global, const CacheAspect& cache,
                              const RuleLookups& l, CommandBuffer& buffer);

    static uint32_t SkillSeedIndex(float deltaTime, int32_t configId);
};

}  // namespace battle
