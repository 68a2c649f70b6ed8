// A "BulletBehaviour" row as the battle reads it.
#pragma once

#include <cstdint>

#include "app/Game/EBulletBehaviourAction.h"
#include "app/Game/EBulletBehaviourTrigger.h"

namespace battle {

// Holds one bullet rule: a trigger with six parameters and an action with six of its own. Param1
// doubles as a bullet row id when Action is bh_ShootBullet or bh_Explosion, which the depth budget
// follows.
struct BulletBehaviourConfig {
    int32_t Id = 0;
    int32_t BindingGroup = 0;
    app::EBulletBehaviourTrigger TriggerAction{};
    double TriggerParam1 = 0;
    double TriggerParam2 = 0;
    double TriggerParam3 = 0;
    double TriggerParam4 = 0;
    double TriggerParam5 = 0;
    double TriggerParam6 = 0;
    app::EBulletBehaviourAction Action{};
    double Param1 = 0;
    double Param2 = 0;
    double Param3 = 0;
    double Param4 = 0;
    double Param5 = 0;
    double Param6 = 0;
};

}  // namespace battle
