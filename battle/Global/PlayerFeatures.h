// One of the hero's feature ids, read by the element-buff rules.
#pragma once

#include <cstdint>

namespace battle {

struct PlayerFeatures {
    int32_t Value = 0;

    friend bool operator==(const PlayerFeatures&, const PlayerFeatures&) = default;
};

}  // namespace battle
