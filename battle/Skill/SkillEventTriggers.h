// The trigger members that fire on what happens in the battle (hits, kills, pickups, casts, bullet
// and hit-point events) rather than on the skill's own timers, plus the timed distance check of a
// monster's chase target. They run inside the trigger pass, on the skill's own data only.
#pragma once

#include <cstdint>

#include "app/Utility/RandomSeed.h"
#include "battle/Cache/SkillConfig.h"
#include "battle/Skill/SkillLookups.h"
#include "battle/Skill/SkillProperties.h"
#include "battle/Skill/SkillTriggerData.h"
#include "platform/ecs/CommandBuffer.h"
#include "platform/ecs/DynamicBuffer.h"

namespace battle {

// One skill's turn in the trigger pass.
struct SkillTriggerVisit {
    platform::ecs::Entity Skill;
    int32_t Key;  // the skill's query index, the sort key of every command
    platform::ecs::Entity Master;
    SkillProperties& P;
    app::RandomSeed& Random;
    const SkillConfig& Row;
    float DeltaTime;
    float CurrTime;
    platform::ecs::Entity Cache;
    const SkillLookups& L;
    platform::ecs::CommandBuffer::ParallelWriter& Writer;
};

class SkillEventTriggers {
public:
    // A skill fed by its own results (its casts, its bullets, the chains it ends) would otherwise
    // multiply its firings every frame; beyond this many tags in one pass further firings are
    // dropped. Every event still counts toward the need gates.
    static constexpr int32_t MaxTagsPerPass = 32;

    // True when the row's method is one of the event members (or the chase-distance check) and
    // was evaluated; the caller clears the events afterwards either way.
    static bool Run(const SkillTriggerVisit& v, platform::ecs::DynamicBuffer<SkillTriggerData> events);
};

}  // namespace battle
