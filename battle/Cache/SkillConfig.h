// A "Skill" row as the battle reads it: trigger, target, cast and six end actions, eight
// parameters each.
#pragma once

#include <cstdint>

#include "app/Game/ESkillAction.h"
#include "app/Game/ESkillCast.h"
#include "app/Game/ESkillTarget.h"
#include "app/Game/ESkillTrigger.h"

namespace battle {

// The trigger, target, cast and action parts share one layout but differ in enum type, so the
// compiler rejects a part assigned to the wrong kind.
struct SkillTriggerConfig {
    app::ESkillTrigger Method{};
    double Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0, Param5 = 0, Param6 = 0, Param7 = 0, Param8 = 0;
};

struct SkillTargetConfig {
    app::ESkillTarget Method{};
    double Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0, Param5 = 0, Param6 = 0, Param7 = 0, Param8 = 0;
};

struct SkillCastConfig {
    app::ESkillCast Method{};
    double Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0, Param5 = 0, Param6 = 0, Param7 = 0, Param8 = 0;
};

struct SkillActionConfig {
    app::ESkillAction Action{};
    double Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0, Param5 = 0, Param6 = 0, Param7 = 0, Param8 = 0;
};

// Nine parts of eight doubles make 72 doubles, 576 bytes before the other cells. ScanConfigRows
// copies all of it, so FindConfigRow suits a caller that reads a few cells.
struct SkillConfig {
    int32_t Id = 0;
    int32_t CastCount = 0;
    int32_t MaxTriggerCount = 0;
    int32_t Group = 0;
    int32_t BindingGroup = 0;
    int32_t ClassId = 0;
    SkillTriggerConfig Trigger{};
    SkillTargetConfig Target{};
    SkillCastConfig Cast{};
    // The end actions are separate members, not an array, so code that runs through them must name
    // each one.
    SkillActionConfig End1{};
    SkillActionConfig End2{};
    SkillActionConfig End3{};
    SkillActionConfig End4{};
    SkillActionConfig End5{};
    SkillActionConfig End6{};
};

}  // namespace battle
