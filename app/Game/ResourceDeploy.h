// A shown resource: content path, scale, frame rate, depth and alpha.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Game/DeployAccess.h"

namespace app {

struct ResourceDeploy : DeployAccess<ResourceDeploy> {
    static constexpr std::string_view TableName = "Resource";

    int32_t id = 0;
    std::string Resource;
    float Scale = 0;
    int32_t FrameRate = 0;
    bool Loop = false;
    float ZOffset = 0;
    float Alpha = 0;

    // Alpha when it lies strictly between 0 and 1, else 1.
    float GetAlpha() const { return Alpha > 0 && Alpha < 1 ? Alpha : 1.0f; }

    REFLECT_DERIVED(ResourceDeploy, BaseDeploy, id, Resource, Scale, FrameRate, Loop, ZOffset, Alpha)
};

// Made once, in ResourceDeploy.cpp.
extern template const RecordClass& RecordClass::Of<ResourceDeploy>();

}  // namespace app
