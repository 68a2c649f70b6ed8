// The weapon of a hero.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct WeaponCharDeploy : DeployAccess<WeaponCharDeploy> {
    static constexpr std::string_view TableName = "Equip/WeaponChar";

    int32_t id = 0;
    int32_t weapon = 0;

    REFLECT_DERIVED(WeaponCharDeploy, BaseDeploy, id, weapon)
};

// Made once, in WeaponCharDeploy.cpp.
extern template const RecordClass& RecordClass::Of<WeaponCharDeploy>();

}  // namespace app
