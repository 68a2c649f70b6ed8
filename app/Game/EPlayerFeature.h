// Hero feature ids of the fight input that the battle rules test for.
#pragma once

#include <cstdint>

namespace app {

enum class EPlayerFeature : int32_t {
    FireAdv = 10004,
    IceAdv = 10006,
    LightingAdv = 10007,
};

}  // namespace app
