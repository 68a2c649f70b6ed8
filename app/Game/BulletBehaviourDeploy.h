// A bullet behaviour rule: a trigger and an action.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"
#include "app/Game/EBulletBehaviourAction.h"
#include "app/Game/EBulletBehaviourTrigger.h"

namespace app {

// Pairs a condition with an effect in one row: TriggerAction and TriggerParam1 to TriggerParam6
// say when, Action and Param1 to Param6 say what. Despite its name, TriggerAction holds the
// trigger and not an action. GetDeploy finds a row by id alone, so collecting the rows that share
// a BindingGroup means walking GetTableRows. Both enums start as None.
struct BulletBehaviourDeploy : DeployAccess<BulletBehaviourDeploy> {
    static constexpr std::string_view TableName = "BulletBehaviour";

    int32_t id = 0;
    int32_t BindingGroup = 0;
    EBulletBehaviourTrigger TriggerAction{};
    double TriggerParam1 = 0;
    double TriggerParam2 = 0;
    double TriggerParam3 = 0;
    double TriggerParam4 = 0;
    double TriggerParam5 = 0;
    double TriggerParam6 = 0;
    EBulletBehaviourAction Action{};
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
    double Param5 = 0;
    double Param6 = 0;

    REFLECT_DERIVED(BulletBehaviourDeploy, BaseDeploy, id, BindingGroup, TriggerAction, TriggerParam1,
        TriggerParam2, TriggerParam3, TriggerParam4, TriggerParam5, TriggerParam6, Action, Param1, Param2,
        Param3, Param4, Param5, Param6)
};

// Made once, in BulletBehaviourDeploy.cpp.
extern template const RecordClass& RecordClass::Of<BulletBehaviourDeploy>();

}  // namespace app
