// A hero.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

// Holds one hero row of the "Character" table. GetDeploy fetches a single hero by id, while
// GetDeployList gives them all, and both go through the typed table of TableName.
struct CharacterDeploy : DeployAccess<CharacterDeploy> {
    static constexpr std::string_view TableName = "Character";

    int32_t id = 0;
    std::string Name;
    std::string Desc;
    std::string Model;
    float Scale = 0;
    float MoveSpeed = 0;
    float PickupRadius = 0;
    int32_t UpgradeEffect = 0;
    int32_t UpgradeSound = 0;
    int32_t HitEffect = 0;
    int32_t HitSound = 0;
    int32_t DieEffect = 0;
    int32_t DieSound = 0;
    std::vector<int32_t> Skills;
    float AimAngle = 0;
    bool ShowReloadNormal = false;
    bool ShowReloadUltimate = false;

    // Builds a new vector on each call, in table order. No error list is passed on, so a missing
    // table shows up here just as an empty result.
    static std::vector<std::shared_ptr<const CharacterDeploy>> GetDeployList() { return GetTableRows(); }

    REFLECT_DERIVED(CharacterDeploy, BaseDeploy, id, Name, Desc, Model, Scale, MoveSpeed, PickupRadius,
        UpgradeEffect, UpgradeSound, HitEffect, HitSound, DieEffect, DieSound, Skills, AimAngle,
        ShowReloadNormal, ShowReloadUltimate)
};

// Made once, in CharacterDeploy.cpp.
extern template const RecordClass& RecordClass::Of<CharacterDeploy>();

}  // namespace app
