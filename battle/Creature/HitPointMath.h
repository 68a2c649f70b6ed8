// Hit-point arithmetic: sums and differences are taken in 64 bits and clamped back to int32, so
// huge hits, heals and maximum changes saturate instead of wrapping, and a ratio against a
// maximum of 0 or less is 0 instead of a division by zero.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace battle::hp {

constexpr int32_t Clamp(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
constexpr int32_t Add(int32_t a, int64_t b) { return Clamp(int64_t{a} + b); }
constexpr int32_t Sub(int32_t a, int64_t b) { return Clamp(int64_t{a} - b); }
inline float Ratio(int32_t cur, int32_t max) {
    return max > 0 ? static_cast<float>(cur) / static_cast<float>(max) : 0.0f;
}

}  // namespace battle::hp
