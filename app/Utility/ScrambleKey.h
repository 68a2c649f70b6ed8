// The constants of the scrambled file format; their values are in ScrambleKey.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace app {

inline constexpr size_t kScrambleKeyLength = 2192;

// Payload byte i of n is combined with ScrambleKey[(n + i) % kScrambleKeyLength].
extern const std::array<uint8_t, kScrambleKeyLength> ScrambleKey;
// The rolling check of versions 4 and 5 starts from this value.
extern const uint32_t ScrambleCheckSeed;

}  // namespace app
