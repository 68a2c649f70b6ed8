// The one way a float becomes an integer. C++ leaves NaN and out-of-range conversions undefined, so
// every conversion saturates: NaN gives 0, otherwise the value truncates toward zero and clamps.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace platform::engine {

template <typename To, typename From>
    requires(std::same_as<To, int32_t> || std::same_as<To, uint32_t> || std::same_as<To, int64_t>) &&
            std::floating_point<From>
constexpr To SaturatingCast(From value) noexcept {
    if (std::isnan(value)) return 0;
    // Compare in long double so the bounds are exact for every target (2^63 fits a double, but
    // INT64_MAX does not).
    const long double v = static_cast<long double>(value);
    constexpr long double lo = static_cast<long double>(std::numeric_limits<To>::min());
    constexpr long double hi = static_cast<long double>(std::numeric_limits<To>::max());
    if (v <= lo) return std::numeric_limits<To>::min();
    if (v >= hi) return std::numeric_limits<To>::max();
    return static_cast<To>(v);
}

}  // namespace platform::engine
