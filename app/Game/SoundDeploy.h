// Sound clips and their cool-down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct SoundDeploy : DeployAccess<SoundDeploy> {
    static constexpr std::string_view TableName = "Sound";

    int32_t id = 0;
    std::string resource;
    float volume = 0;
    float cd = 0;

    REFLECT_DERIVED(SoundDeploy, BaseDeploy, id, resource, volume, cd)
};

// Made once, in SoundDeploy.cpp.
extern template const RecordClass& RecordClass::Of<SoundDeploy>();

}  // namespace app
