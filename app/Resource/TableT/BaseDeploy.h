// The base of every config record class. Rows are shared and read-only once loaded.
#pragma once

#include "platform/reflect/Reflect.h"

namespace app {

struct BaseDeploy {
    BaseDeploy() = default;
    BaseDeploy(const BaseDeploy&) = default;
    BaseDeploy& operator=(const BaseDeploy&) = default;
    virtual ~BaseDeploy() = default;
    REFLECT_RECORD(BaseDeploy)
};

using ErrorList = std::vector<std::string>;

}  // namespace app
