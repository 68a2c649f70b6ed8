// The end actions beyond the bullet ones, by family. Each runs one entry and returns false for an
// action it does not own, so the action pass can try the families in turn.
#pragma once

#include "battle/Skill/SkillActionContext.h"

namespace battle {

bool RunSkillBuffAction(const SkillActionContext& c);      // buffs and elements
bool RunSkillVitalAction(const SkillActionContext& c);     // hit points, shields and size
bool RunSkillMoveAction(const SkillActionContext& c);      // position, locks, pulls, taunts and dashes
bool RunSkillSummonAction(const SkillActionContext& c);    // summons, monsters, skills and death
bool RunSkillEffectAction(const SkillActionContext& c);    // effects, lines and warnings
bool RunSkillPresentAction(const SkillActionContext& c);   // sounds, views, drops and script events
bool RunSkillSubSkillAction(const SkillActionContext& c);  // casting further skills of the master

inline bool RunSkillActionFamilies(const SkillActionContext& c) {
    return RunSkillBuffAction(c) || RunSkillVitalAction(c) || RunSkillMoveAction(c) || RunSkillSummonAction(c) ||
           RunSkillEffectAction(c) || RunSkillPresentAction(c) || RunSkillSubSkillAction(c);
}

}  // namespace battle
