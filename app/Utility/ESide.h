// The side of the map or screen a formation comes from.
#pragma once

#include <cstdint>
#include <string_view>

namespace app {

enum class ESide : int32_t { Down = 0, Up = 1, Left = 2, Right = 3 };

// Member names for log lines; empty for a value outside the enumeration.
constexpr std::string_view EnumName(ESide side) {
    switch (side) {
        case ESide::Down: return "Down";
        case ESide::Up: return "Up";
        case ESide::Left: return "Left";
        case ESide::Right: return "Right";
    }
    return {};
}

}  // namespace app
