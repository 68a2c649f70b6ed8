/*
 * Finds a weapon's skill by scanning the table's rows in the order GetTable gives them, skipping
 * null rows; the ultimate search ignores Seq, the normal one requires 0.
 */
#include "app/Game/SkillSelectDeploy.h"

namespace app {

template const RecordClass& RecordClass::Of<SkillSelectDeploy>();

int32_t SkillSelectDeploy::GetNormalSkillByWeapon(int32_t weapon) {
    for (const auto& row : GetTable())
        if (row && row->WeaponId == weapon && row->Seq == 0 && row->Type == 0) return row->SkillId;
    return 0;
}

int32_t SkillSelectDeploy::GetUltimateSkillByWeapon(int32_t weapon) {
    for (const auto& row : GetTable())
        if (row && row->WeaponId == weapon && row->Type == 2) return row->SkillId;
    return 0;
}

}  // namespace app
