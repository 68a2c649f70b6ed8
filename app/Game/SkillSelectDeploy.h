// A weapon's normal (Type 0) or ultimate (Type 2) skill.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct SkillSelectDeploy : TableAccess<SkillSelectDeploy> {
    static constexpr std::string_view TableName = "SkillSelect";

    int32_t SkillId = 0;
    int32_t ServantId = 0;
    int32_t WeaponId = 0;
    int32_t Type = 0;
    int32_t Seq = 0;

    // SkillId of the first row for the weapon with Seq 0 and Type 0; 0 when none fits.
    static int32_t GetNormalSkillByWeapon(int32_t weapon);
    // SkillId of the first row for the weapon with Type 2; 0 when none fits.
    static int32_t GetUltimateSkillByWeapon(int32_t weapon);

    REFLECT_DERIVED(SkillSelectDeploy, BaseDeploy, SkillId, ServantId, WeaponId, Type, Seq)
};

// Made once, in SkillSelectDeploy.cpp.
extern template const RecordClass& RecordClass::Of<SkillSelectDeploy>();

}  // namespace app
