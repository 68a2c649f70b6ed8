// The hero's weapon skills.
#pragma once

#include <cstdint>

namespace battle {

struct PlayerWeaponProperties {
    int32_t CharacterId = 0;
    int32_t NormalWeaponSkillId = 0;
    int32_t UltimateWeaponSkillId = 0;
};

}  // namespace battle
