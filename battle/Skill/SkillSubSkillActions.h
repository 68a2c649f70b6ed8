// The end actions that cast further skills of the same master (sub-skills), one request each
// through the skill factory's queue, and the recursion budget that ends a chain of them.
#pragma once

#include <cstdint>

#include "battle/Skill/SkillActionContext.h"

namespace battle {

class SkillSubSkillActions {
public:
    // A chain without a budget (0 is no limit, and a cycle through sub-skills other than the
    // chain's first never counts against it) goes on, one link a frame: every link passes the
    // skill factory, which builds one skill a frame. A chain that asks faster than that, by
    // casting for several targets at every link, would grow the queue without end: beyond this
    // many waiting requests no sub-skill is asked for, but for the first of a counted burst.
    static constexpr int32_t MaxWaitingRequests = 256;

    // False when the entry's action is not a sub-skill action.
    static bool Run(const SkillActionContext& c);
};

}  // namespace battle
