// Cross-table validation of the config tables, run by developers before test fights: every id one
// table names in another must exist there, and some parameters must be positive or name a buff
// type. Findings are plain lines; the run never stops at one.
//
//   ErrorList findings;
//   std::vector<int32_t> refusedSkills;
//   TableCheck::CheckTable(findings, refusedSkills);
//   TableCheck::CheckSpawnTimeLine();   // its findings go to the engine's error log
//
// Static and stateless between calls; reads tables through the shared table store.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/Game/ESkillAction.h"
#include "app/Game/MonsterDeploy.h"
#include "app/Game/SkillDeploy.h"
#include "app/Resource/TableT/BaseDeploy.h"

namespace app {

class TableCheck {
public:
    // Mission, Bullet, Buff, DropItem, Character, Monster and Skill, in that order. Appends every
    // finding (and the parse errors of the checked tables) to errorList, and the id of every skill
    // row with a finding to errorSkillId.
    static void CheckTable(ErrorList& errorList, std::vector<int32_t>& errorSkillId);

    // source is one of the defined BuffType values.
    static bool CheckBuffType(int32_t source);

    // The drop-list rules of one monster column; null or empty lists give nothing.
    static void CheckMonsterDropItem(const MonsterDeploy& deploy, std::string_view columnName,
                                     const std::vector<std::vector<int32_t>>* dropInfo, ErrorList& errorList);

    static void CheckSkillTrigger(const SkillDeploy& deploy, ErrorList& errorList);
    static void CheckSkillTarget(const SkillDeploy& deploy, ErrorList& errorList);
    static void CheckSkillCast(const SkillDeploy& deploy, ErrorList& errorList);
    // One end action with its first four parameters; columnName is "EndAction1".."EndAction6".
    static void CheckSkillEndAction(const SkillDeploy& deploy, std::string_view columnName, ESkillAction action,
                                    double param1, double param2, double param3, double param4,
                                    ErrorList& errorList);
    // True unless the skill's target method gives positions rather than creatures.
    static bool CheckIsCreatureTargetMethod(const SkillDeploy& deploy);

    // The spawn timelines of the missions against the monster pools and the spawn templates.
    static void CheckSpawnTimeLine();
};

}  // namespace app
