// Type questions the system's callers ask of its types.
#pragma once

#include <type_traits>

namespace app {

struct Common {
    // True when From is To or derives from it.
    template <typename To, typename From>
    static constexpr bool IsType() {
        return std::is_same_v<To, From> || std::is_base_of_v<To, From>;
    }
};

}  // namespace app
