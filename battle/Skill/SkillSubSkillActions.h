// The end actions that cast further skills of the same master (sub-skills), one request each
// through the skill factory's queue, and the recursion budget that ends a chain of them.
#pragma once

#include <cstdint>

#include "app/Utility/RandomSeed.h"
#include "battle/Cache/SkillConfig.h"
#include "battle/Skill/SkillLookups.h"
#include "battle/Skill/SkillPipelineBuffers.h"
#include "battle/Skill/SkillProperties.h"
#include "platform/ecs/CommandBuffer.h"

namespace battle {

// One end-action entry of a casting skill, as the action pass hands it over.
struct SubSkillActionVisit {
    platform::ecs::Entity Skill;
    int32_t Key;  // the skill's query index, the sort key of every command
    platform::ecs::Entity Master;
    SkillProperties& P;
    app::RandomSeed& Random;
    const SkillConfig& Row;
    const SkillActionBuffer& Entry;
    const SkillActionConfig& A;
    platform::engine::float3 TargetPos;  // the target's current position, or the entry's
    platform::ecs::Entity Global;
    platform::ecs::Entity Cache;
    const SkillLookups& L;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;
};

class SkillSubSkillActions {
public:
    // However the budget is set (0 is no limit, and a cycle through sub-skills other than the
    // chain's first never counts against it), no chain grows longer than this.
    static constexpr int32_t MaxChainDepth = 64;
    // The factory builds one skill a frame; a chain that asks faster than that, by casting for
    // several targets at every link, would grow the queue without end. Beyond this many waiting
    // requests no sub-skill is asked for.
    static constexpr int32_t MaxWaitingRequests = 256;

    // False when the entry's action is not a sub-skill action.
    static bool Run(const SubSkillActionVisit& v);
};

}  // namespace battle
