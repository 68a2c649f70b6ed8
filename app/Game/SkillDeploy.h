// A skill: trigger, target, cast and six end actions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/ESkillAction.h"
#include "app/Game/ESkillCast.h"
#include "app/Game/ESkillTarget.h"
#include "app/Game/ESkillTrigger.h"

namespace app {

// A flat record of 91 fields: ten general ones, then nine groups of one method or action and eight
// numbers. The groups are separate named members and not arrays, so code cannot step through them
// by index and has to name the member it wants.
struct SkillDeploy : DeployAccess<SkillDeploy> {
    // The catalogue in RecordCatalogue.cpp repeats this name as its own literal, so a renamed
    // table has to be changed in both places.
    static constexpr std::string_view TableName = "Skill";

    int32_t id = 0;
    std::string Name;
    std::string Desc;
    std::string Icon;
    bool NeedsTranslation = false;
    int32_t ClassId = 0;
    int32_t Group = 0;
    int32_t BindingGroup = 0;
    int32_t MaxTriggerCount = 0;
    int32_t CastCount = 0;
    // The braces set the enum to its zero value, so a default-made row has a defined method even
    // before any data is read. The same holds for the other enum fields below.
    ESkillTrigger TriggerMethod{};
    // Kept as doubles, so a parameter can carry a fraction or a whole 32-bit id without loss:
    // 16777217 stays exact here, while a float would round it to 16777216.
    double TriggerParam1 = 0;
    double TriggerParam2 = 0;
    double TriggerParam3 = 0;
    double TriggerParam4 = 0;
    double TriggerParam5 = 0;
    double TriggerParam6 = 0;
    double TriggerParam7 = 0;
    double TriggerParam8 = 0;
    ESkillTarget TargetMethod{};
    double TargetParam1 = 0;
    double TargetParam2 = 0;
    double TargetParam3 = 0;
    double TargetParam4 = 0;
    double TargetParam5 = 0;
    double TargetParam6 = 0;
    double TargetParam7 = 0;
    double TargetParam8 = 0;
    ESkillCast CastMethod{};
    double CastParam1 = 0;
    double CastParam2 = 0;
    double CastParam3 = 0;
    double CastParam4 = 0;
    double CastParam5 = 0;
    double CastParam6 = 0;
    double CastParam7 = 0;
    double CastParam8 = 0;
    // First of six groups of the same shape, End_1 to End_6, sharing one enum type. A change to
    // the shape, such as a ninth parameter, has to be made in each group and again in the
    // reflection list.
    ESkillAction End_1{};
    double End_1_Param1 = 0;
    double End_1_Param2 = 0;
    double End_1_Param3 = 0;
    double End_1_Param4 = 0;
    double End_1_Param5 = 0;
    double End_1_Param6 = 0;
    double End_1_Param7 = 0;
    double End_1_Param8 = 0;
    ESkillAction End_2{};
    double End_2_Param1 = 0;
    double End_2_Param2 = 0;
    double End_2_Param3 = 0;
    double End_2_Param4 = 0;
    double End_2_Param5 = 0;
    double End_2_Param6 = 0;
    double End_2_Param7 = 0;
    double End_2_Param8 = 0;
    ESkillAction End_3{};
    double End_3_Param1 = 0;
    double End_3_Param2 = 0;
    double End_3_Param3 = 0;
    double End_3_Param4 = 0;
    double End_3_Param5 = 0;
    double End_3_Param6 = 0;
    double End_3_Param7 = 0;
    double End_3_Param8 = 0;
    ESkillAction End_4{};
    double End_4_Param1 = 0;
    double End_4_Param2 = 0;
    double End_4_Param3 = 0;
    double End_4_Param4 = 0;
    double End_4_Param5 = 0;
    double End_4_Param6 = 0;
    double End_4_Param7 = 0;
    double End_4_Param8 = 0;
    ESkillAction End_5{};
    double End_5_Param1 = 0;
    double End_5_Param2 = 0;
    double End_5_Param3 = 0;
    double End_5_Param4 = 0;
    double End_5_Param5 = 0;
    double End_5_Param6 = 0;
    double End_5_Param7 = 0;
    double End_5_Param8 = 0;
    ESkillAction End_6{};
    double End_6_Param1 = 0;
    double End_6_Param2 = 0;
    double End_6_Param3 = 0;
    double End_6_Param4 = 0;
    double End_6_Param5 = 0;
    double End_6_Param6 = 0;
    double End_6_Param7 = 0;
    double End_6_Param8 = 0;

    // Hands back the inherited row list unfiltered, unlike ShopDeploy::GetTableList, which drops
    // rows by platform. The vector is the caller's own to sort or trim, but the rows are shared
    // and const.
    static std::vector<std::shared_ptr<const SkillDeploy>> GetTableList() { return GetTableRows(); }

    // Lists the fields in declaration order, group by group. The names are typed out by hand, so a
    // field added above needs its entry here too.
    REFLECT_DERIVED(SkillDeploy, BaseDeploy, id, Name, Desc, Icon, NeedsTranslation, ClassId, Group,
        BindingGroup, MaxTriggerCount, CastCount, TriggerMethod, TriggerParam1, TriggerParam2, TriggerParam3,
        TriggerParam4, TriggerParam5, TriggerParam6, TriggerParam7, TriggerParam8, TargetMethod, TargetParam1,
        TargetParam2, TargetParam3, TargetParam4, TargetParam5, TargetParam6, TargetParam7, TargetParam8,
        CastMethod, CastParam1, CastParam2, CastParam3, CastParam4, CastParam5, CastParam6, CastParam7,
        CastParam8, End_1, End_1_Param1, End_1_Param2, End_1_Param3, End_1_Param4, End_1_Param5, End_1_Param6,
        End_1_Param7, End_1_Param8, End_2, End_2_Param1, End_2_Param2, End_2_Param3, End_2_Param4, End_2_Param5,
        End_2_Param6, End_2_Param7, End_2_Param8, End_3, End_3_Param1, End_3_Param2, End_3_Param3, End_3_Param4,
        End_3_Param5, End_3_Param6, End_3_Param7, End_3_Param8, End_4, End_4_Param1, End_4_Param2, End_4_Param3,
        End_4_Param4, End_4_Param5, End_4_Param6, End_4_Param7, End_4_Param8, End_5, End_5_Param1, End_5_Param2,
        End_5_Param3, End_5_Param4, End_5_Param5, End_5_Param6, End_5_Param7, End_5_Param8, End_6, End_6_Param1,
        End_6_Param2, End_6_Param3, End_6_Param4, End_6_Param5, End_6_Param6, End_6_Param7, End_6_Param8)
};

// Made once, in SkillDeploy.cpp.
extern template const RecordClass& RecordClass::Of<SkillDeploy>();

}  // namespace app
